/*
 * Turns a picture string into an SDL texture that can be drawn again and again. Get tries the
 * loaded entries, then the known failures, and only then resolves the string to a file, decodes it
 * and uploads it; either outcome is stored under the string exactly as passed in. EndFrame belongs
 * after the frame's drawing, because it compares each entry's use stamp with the frame counter
 * before advancing it. Textures made or evicted here also bump a counter kept per renderer,
 * outside the cache objects.
 */
#include "engine/sdl/TextureCache.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Resources.h"

void EnsureSdlMediaLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int want = IMG_INIT_PNG | IMG_INIT_JPG;
        // IMG_Init returns the formats that are ready, so the mask check also catches the case
        // where just one of the two loaded.
        if ((IMG_Init(want) & want) != want)
            DebugLog::LogWarning(std::string("SDL_image: some picture formats are unavailable: ") +
                                 IMG_GetError());
        if (TTF_Init() != 0) DebugLog::LogError(std::string("SDL_ttf: cannot start: ") + TTF_GetError());
    });
}

std::optional<std::string> ResolvePictureFile(const std::string& pathOrResource) {
    if (pathOrResource.empty()) return std::nullopt;
    std::string path = pathOrResource;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    // Remote addresses are fetched by the media loader, which hands over the cached file path.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return std::nullopt;
    // With an error code, is_regular_file answers false on a failed lookup instead of throwing.
    std::error_code ec;
    if (!Resources::IsSafeRelativePath(path)) {
        // Not a resource path: accepted only as an existing file (a cache file the loader wrote).
        if (std::filesystem::is_regular_file(path, ec)) return path;
        return std::nullopt;
    }
    // A resource wins over a plain file of the same relative path; the file is tried only when the
    // resource lookup finds nothing.
    if (auto resolved = Resources::Resolve(path, ResourceKind::Texture)) return resolved;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    return std::nullopt;
}

std::uint64_t& TextureGeneration(SDL_Renderer* renderer) {
    static std::unordered_map<SDL_Renderer*, std::uint64_t> generations;
    // A renderer's first use creates its counter at 0. The reference stays valid when the map
    // grows, since unordered_map does not move its elements.
    return generations[renderer];
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    ++TextureGeneration(renderer);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // The software renderer's linear stretch costs several times its nearest one.
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::size_t budgetBytes)
    : renderer_(renderer), budget_(budgetBytes) {
    EnsureSdlMediaLibraries();
}

TextureCache::~TextureCache() {
    // The renderer must still exist here, because SDL_DestroyRenderer frees its textures itself.
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::Get(const std::string& pathOrResource) {
    if (auto it = entries_.find(pathOrResource); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    // A failed string stays failed for the life of the cache, so a file that appears later under
    // that string is not picked up.
    if (failed_.count(pathOrResource)) return nullptr;
    auto file = ResolvePictureFile(pathOrResource);
    if (!file) {
        failed_.insert(pathOrResource);
        DebugLog::LogWarning("Picture missing: " + pathOrResource);
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(file->c_str());
    if (!surface) {
        failed_.insert(pathOrResource);
        DebugLog::LogWarning("Picture unreadable: " + *file + " (" + IMG_GetError() + ")");
        return nullptr;
    }
    SDL_Texture* texture = MakeTexture(renderer_, surface);
    // Counts four bytes per pixel whatever the file's format: 1024 x 1024 is 4 MiB, so the default
    // budget holds 32 such pictures. Taken before the surface is freed.
    const std::size_t bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    if (!texture) {
        failed_.insert(pathOrResource);
        DebugLog::LogWarning("Picture unusable: " + *file + " (" + SDL_GetError() + ")");
        return nullptr;
    }
    entries_[pathOrResource] = Entry{texture, bytes, frame_};
    bytes_ += bytes;
    return texture;
}

void TextureCache::EndFrame() {
    if (bytes_ > budget_) {
        std::vector<std::pair<std::uint64_t, std::string>> old;
        for (auto& [key, e] : entries_)
            if (e.lastUsed < frame_) old.emplace_back(e.lastUsed, key);
        // Pairs sort by frame first, so the longest unused go first; equal frames fall back to key
        // order. Entries used in this frame are not in the list, so the total can stay over
        // budget.
        std::sort(old.begin(), old.end());
        for (auto& [used, key] : old) {
            if (bytes_ <= budget_) break;
            auto it = entries_.find(key);
            SDL_DestroyTexture(it->second.texture);
            ++TextureGeneration(renderer_);
            bytes_ -= it->second.bytes;
            entries_.erase(it);
        }
    }
    ++frame_;
}
