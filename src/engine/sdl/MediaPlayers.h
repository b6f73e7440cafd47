#pragma once
// Plays the VideoSurface and GifPlayer components of drawn nodes into textures shown on the
// node's RawImage. State is kept per component while it is drawn; a player not drawn for a few
// seconds, stopped or pointed at another file is dropped (a replay starts from the beginning).
// A missing or unreadable clip is logged once per file and shows nothing; the frame goes on.
// Main thread only.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Resources.h"
#include "engine/sdl/VideoDecoder.h"

class Node;
class GifPlayer;
class VideoSurface;

class MediaPlayers {
  public:
    explicit MediaPlayers(SDL_Renderer* renderer);
    ~MediaPlayers();
    MediaPlayers(const MediaPlayers&) = delete;
    MediaPlayers& operator=(const MediaPlayers&) = delete;

    // The current frame of the node's playing video or animated picture; null when it has none
    // (the RawImage then shows its own texture).
    SDL_Texture* FrameFor(Node* node);
    void EndFrame();
    std::size_t videoCount() const { return videos_.size(); }
    std::size_t gifCount() const { return gifs_.size(); }

  private:
    struct GifClip {
        IMG_Animation* anim = nullptr;
        std::vector<SDL_Texture*> textures;  // made on first show of each frame
        std::vector<int> delays;             // ms, zero delays replaced by 100
        int totalMs = 0;
    };
    struct GifState {
        std::shared_ptr<GifClip> clip;  // null: missing or unreadable
        std::string file;
        int plays = 0;
        std::uint64_t startMs = 0;
        std::uint64_t lastSeen = 0;
    };
    struct VideoState {
        std::unique_ptr<VideoDecoder> decoder;  // null once failed
        std::string clip;
        std::string file;
        int plays = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool clockStarted = false;
        std::uint64_t clockStartMs = 0;
        double firstTime = 0;
        std::uint64_t lastSeen = 0;
    };

    SDL_Texture* GifFrame(const GifPlayer& gif);
    SDL_Texture* VideoFrame(const VideoSurface& video);
    std::shared_ptr<GifClip> LoadGif(const std::string& file);
    void LogOnce(const std::string& key, const std::string& text);

    SDL_Renderer* renderer_;
    std::uint64_t frame_ = 1;
    std::unordered_map<const GifPlayer*, GifState> gifs_;
    std::unordered_map<const VideoSurface*, VideoState> videos_;
    std::unordered_map<std::string, std::weak_ptr<GifClip>> gifClips_;  // shared by players of one file
    std::unordered_set<std::string> logged_;
};

// Full file path (empty when there is none) of a media file named by resource path ("Video/q12", "Gif/a.gif")
// or file path.
std::string ResolveMediaFile(const std::string& pathOrResource, ResourceKind kind);
