/*
 * Renders strings with SDL_ttf into white textures and keeps them, so that a text need not be laid
 * out again each frame. Get looks a run up by size, wrap width, alignment and text, and on a miss
 * takes a face from Font. Get stamps runs with frame_; EndFrame evicts those with older stamps
 * once a limit is exceeded, then advances frame_. It belongs after the frame's drawing, since it
 * destroys textures.
 */
#include "engine/sdl/TextCache.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/sdl/TextureCache.h"

namespace {
constexpr std::size_t kMaxFonts = 24;  // open faces, one per pixel size
constexpr std::size_t kMaxRuns = 4096;
}  // namespace

std::string DefaultFontFile() {
    std::error_code ec;
    const std::string packaged = Engine::Ins().assetsDir() + "/Fonts/wqy-microhei.ttc";
    if (std::filesystem::is_regular_file(packaged, ec)) return packaged;
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontFile, std::size_t budgetBytes)
    : renderer_(renderer),
      fontFile_(fontFile.empty() ? DefaultFontFile() : std::move(fontFile)),
      budget_(budgetBytes) {
    EnsureSdlMediaLibraries();
}

TextCache::~TextCache() {
    for (auto& [key, e] : runs_) SDL_DestroyTexture(e.run.texture);
    for (auto& [px, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(int px) {
    if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
    // One failed open blocks opening any further size, so the error is logged once; faces already
    // open keep working.
    if (fontFailed_) return nullptr;
    if (fonts_.size() >= kMaxFonts) {
        // Many sizes in use at once is rare; dropping any face is fine, reopening is cheap.
        auto victim = fonts_.begin();
        TTF_CloseFont(victim->second);
        fonts_.erase(victim);
    }
    TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), px);
    if (!font) {
        fontFailed_ = true;
        DebugLog::LogError("Font unusable: " + fontFile_ + " (" + TTF_GetError() + ")");
        return nullptr;
    }
    fonts_[px] = font;
    return font;
}

const TextCache::Run* TextCache::Get(const std::string& text, int px, int wrapPx, int hAlign) {
    if (text.empty() || px <= 0) return nullptr;
    std::string key;
    key.reserve(text.size() + 24);
    // The numbers come first and the text last, so slashes in the text cannot make two keys equal:
    // "Hi" at 32 px, wrapped at 600 and centred, is "32/600/1/Hi".
    key.append(std::to_string(px)).push_back('/');
    key.append(std::to_string(wrapPx)).push_back('/');
    key.append(std::to_string(hAlign)).push_back('/');
    key.append(text);
    if (auto it = runs_.find(key); it != runs_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.run;
    }
    TTF_Font* font = Font(px);
    if (!font) return nullptr;
    // Faces are shared by all alignments, so this is set before every render.
    TTF_SetFontWrappedAlign(font, hAlign == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : hAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(wrapPx));
    if (!surface) {
        // A text the font cannot lay out (e.g. invalid UTF-8) is cached as empty so it is not retried.
        DebugLog::LogDebug(std::string("Text not rendered: ") + TTF_GetError());
        runs_[key] = Entry{Run{}, 0, frame_};
        return nullptr;
    }
    Run run;
    run.texture = MakeTexture(renderer_, surface);
    run.w = surface->w;
    run.h = surface->h;
    const std::size_t bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    auto& e = runs_[key];
    e = Entry{run, bytes, frame_};
    bytes_ += bytes;
    return run.texture ? &e.run : nullptr;
}

void TextCache::EndFrame() {
    if (bytes_ > budget_ || runs_.size() > kMaxRuns) {
        std::vector<std::pair<std::uint64_t, std::string>> old;
        for (auto& [key, e] : runs_)
            if (e.lastUsed < frame_) old.emplace_back(e.lastUsed, key);
        std::sort(old.begin(), old.end());
        for (auto& [used, key] : old) {
            // Stops only when both limits hold. Going down to 3072 runs rather than 4096 leaves
            // room, so eviction does not recur with each new text.
            if (bytes_ <= budget_ && runs_.size() <= kMaxRuns * 3 / 4) break;
            auto it = runs_.find(key);
            SDL_DestroyTexture(it->second.run.texture);
            // A later texture may reuse the freed address, so the counter records that old
            // pointers no longer identify the same texture.
            ++TextureGeneration(renderer_);
            bytes_ -= it->second.bytes;
            runs_.erase(it);
        }
    }
    ++frame_;
}
