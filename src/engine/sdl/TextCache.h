#pragma once
// Rendered text runs with SDL_ttf and one CJK-capable font. A run is rendered once in white per
// (text, pixel size, wrap width, alignment) and tinted when drawn, so recolouring a label (answer
// states, rank colours) costs nothing; the least recently drawn runs are evicted past a budget.
// A missing font is logged once and every text then shows nothing. Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

// The font every text uses: assets/Fonts/wqy-microhei.ttc, else the system's WenQuanYi Micro Hei.
std::string DefaultFontFile();

class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, std::string fontFile, std::size_t budgetBytes = 32u << 20);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Run {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
    };
    // hAlign: 0 left, 1 centre, 2 right (lines of a wrapped run). wrapPx 0 = break only at "\n".
    // Null for empty text or when the font cannot be used.
    const Run* Get(const std::string& text, int px, int wrapPx, int hAlign);
    void EndFrame();
    std::size_t size() const { return runs_.size(); }

  private:
    TTF_Font* Font(int px);
    struct Entry {
        Run run;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::string fontFile_;
    bool fontFailed_ = false;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> runs_;
};
