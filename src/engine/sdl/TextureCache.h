#pragma once
// Pictures by sprite/texture string (resource path under assets/ without extension, a file path
// or a file:// URL), loaded once with SDL_image and kept within a memory budget; the least
// recently drawn go first, never one drawn in the current frame. A missing or unreadable picture
// is logged once and shows nothing. Main thread only; owned by the renderer it was made for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <SDL.h>

// Starts SDL_image (PNG, JPG) and SDL_ttf once per process; both stay up until exit.
void EnsureSdlMediaLibraries();

// Full file path of a picture named the way Image::sprite and RawImage::texture name them.
std::optional<std::string> ResolvePictureFile(const std::string& pathOrResource);

class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer, std::size_t budgetBytes = 128u << 20);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when missing or unreadable (logged the first time).
    SDL_Texture* Get(const std::string& pathOrResource);
    // Ends a frame: evicts the least recently used pictures while over budget.
    void EndFrame();
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_set<std::string> failed_;
};

// Bumped whenever a cache makes or destroys a texture of this renderer or a player replaces a
// texture's pixels, so a renderer that skips unchanged frames tells a texture with new pixels from
// the old one even at the same address. Main thread only.
std::uint64_t& TextureGeneration(SDL_Renderer* renderer);

// Makes a texture from a surface for this renderer, with linear filtering where it is cheap.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface);
