/*
 * Supplies the texture that a node's video or animated picture should show at the moment it is
 * drawn. FrameFor looks up or creates playback state keyed by the component's address, picks the
 * frame due by SDL's millisecond clock and stamps the state with the current frame number.
 * EndFrame then drops states whose stamp is too old and advances the number, so it has to run once
 * per drawn frame. Wherever a video texture is rewritten or a finished texture is released during
 * play, the renderer's TextureGeneration counter is raised.
 */
#include "engine/sdl/MediaPlayers.h"

#include <filesystem>

#include "engine/DebugLog.h"
#include "engine/Media.h"
#include "engine/Node.h"
#include "engine/sdl/TextureCache.h"

namespace {
// Frames a player may go undrawn (hidden view, inactive node) before its state is dropped.
constexpr std::uint64_t kUnseenFrames = 180;
constexpr int kDefaultGifDelayMs = 100;
}  // namespace

// Tries the resource lookup for the given kind, then for any kind, and last the plain file system.
// A path that is not a safe relative one skips the resource lookup and must name an existing
// regular file.
std::string ResolveMediaFile(const std::string& pathOrResource, ResourceKind kind) {
    if (pathOrResource.empty()) return {};
    std::error_code ec;
    if (!Resources::IsSafeRelativePath(pathOrResource))
        return std::filesystem::is_regular_file(pathOrResource, ec) ? pathOrResource : std::string();
    if (auto r = Resources::Resolve(pathOrResource, kind)) return *r;
    // A name that already carries its extension ("Gif/anim.gif").
    if (auto r = Resources::Resolve(pathOrResource, ResourceKind::Any)) return *r;
    return std::filesystem::is_regular_file(pathOrResource, ec) ? pathOrResource : std::string();
}

MediaPlayers::MediaPlayers(SDL_Renderer* renderer) : renderer_(renderer) {
    EnsureSdlMediaLibraries();
}

MediaPlayers::~MediaPlayers() {
    // VideoState holds a raw texture pointer without a destructor, so textures are freed by hand
    // before the map is cleared. The renderer must still exist here, also for the clip deleters
    // that run when gifs_ is cleared.
    for (auto& [v, s] : videos_) SDL_DestroyTexture(s.texture);
    videos_.clear();  // joins the decoders
    gifs_.clear();
}

void MediaPlayers::LogOnce(const std::string& key, const std::string& text) {
    // The insert reports whether the key is new. The set also serves as the list of broken files
    // that GifFrame and VideoFrame consult before loading.
    if (logged_.insert(key).second) DebugLog::LogWarning(text);
}

SDL_Texture* MediaPlayers::FrameFor(Node* node) {
    if (auto* video = node->Get<VideoSurface>()) {
        // A video without a picture yet falls through to the node's animated picture, if it has
        // one.
        if (SDL_Texture* t = VideoFrame(*video)) return t;
    }
    if (auto* gif = node->Get<GifPlayer>()) return GifFrame(*gif);
    return nullptr;
}

// ---------------------------------------------------------------- animated pictures

std::shared_ptr<MediaPlayers::GifClip> MediaPlayers::LoadGif(const std::string& file) {
    // The cache holds weak pointers, so a clip lives only as long as some GifState uses it; an
    // expired entry is loaded again and overwritten.
    if (auto it = gifClips_.find(file); it != gifClips_.end())
        if (auto clip = it->second.lock()) return clip;
    IMG_Animation* anim = IMG_LoadAnimation(file.c_str());
    if (!anim || anim->count <= 0) {
        LogOnce("gif:" + file, "Animated picture unreadable: " + file + " (" + IMG_GetError() + ")");
        if (anim) IMG_FreeAnimation(anim);
        return nullptr;
    }
    // The deleter captures the renderer rather than this object, and frees the textures together
    // with the decoded animation.
    auto clip = std::shared_ptr<GifClip>(new GifClip, [renderer = renderer_](GifClip* c) {
        for (SDL_Texture* t : c->textures) SDL_DestroyTexture(t);
        ++TextureGeneration(renderer);
        IMG_FreeAnimation(c->anim);
        delete c;
    });
    clip->anim = anim;
    clip->textures.assign(static_cast<std::size_t>(anim->count), nullptr);
    for (int i = 0; i < anim->count; ++i) {
        const int d = anim->delays ? anim->delays[i] : 0;
        // Positive delays keep totalMs above zero, which GifFrame relies on when it divides by it.
        clip->delays.push_back(d > 0 ? d : kDefaultGifDelayMs);
        clip->totalMs += clip->delays.back();
    }
    gifClips_[file] = clip;
    return clip;
}

SDL_Texture* MediaPlayers::GifFrame(const GifPlayer& gif) {
    if (!gif.isPlaying() || gif.file.empty()) {
        gifs_.erase(&gif);
        return nullptr;
    }
    auto it = gifs_.find(&gif);
    // A changed file or a changed play count means a new start, so the state is rebuilt with a
    // fresh start time.
    if (it == gifs_.end() || it->second.file != gif.file || it->second.plays != gif.plays()) {
        GifState s;
        s.file = gif.file;
        s.plays = gif.plays();
        s.startMs = SDL_GetTicks64();
        const std::string file = ResolveMediaFile(gif.file, ResourceKind::Gif);
        if (file.empty())
            LogOnce("gif:" + gif.file, "Animated picture missing: " + gif.file);
        else if (!logged_.count("gif:" + file))  // known broken: do not read it again
            s.clip = LoadGif(file);
        // Stored even without a clip, so a missing file is not looked up again on each draw.
        it = gifs_.insert_or_assign(&gif, std::move(s)).first;
    }
    GifState& s = it->second;
    s.lastSeen = frame_;
    if (!s.clip) return nullptr;
    GifClip& c = *s.clip;
    // Wraps the elapsed time into one loop, then walks the delays. With delays 100, 50 and 100,
    // 620 ms becomes 620 % 250 = 120; taking off the first 100 leaves 20, which is under 50, so
    // frame 1 is shown.
    int t = static_cast<int>((SDL_GetTicks64() - s.startMs) % static_cast<std::uint64_t>(c.totalMs));
    std::size_t index = 0;
    while (index + 1 < c.delays.size() && t >= c.delays[index]) t -= c.delays[index++];
    if (!c.textures[index]) {
        // Textures are made on first use, so frames that are never shown cost no texture.
        c.textures[index] = MakeTexture(renderer_, c.anim->frames[index]);
        if (!c.textures[index]) return nullptr;
    }
    return c.textures[index];
}

// ---------------------------------------------------------------- video clips

SDL_Texture* MediaPlayers::VideoFrame(const VideoSurface& video) {
    auto it = videos_.find(&video);
    if (!video.isPlaying() || video.clip.empty()) {
        if (it != videos_.end()) {
            SDL_DestroyTexture(it->second.texture);
            ++TextureGeneration(renderer_);
            videos_.erase(it);
        }
        return nullptr;
    }
    if (it == videos_.end() || it->second.clip != video.clip || it->second.plays != video.plays()) {
        VideoState s;
        s.clip = video.clip;
        s.plays = video.plays();
        s.file = ResolveMediaFile(video.clip, ResourceKind::Video);
        if (s.file.empty())
            LogOnce("video:" + video.clip, "Video missing: " + video.clip);
        else if (!logged_.count("video:" + s.file))  // known broken: do not decode it again
            s.decoder = std::make_unique<VideoDecoder>(s.file, video.loop);
        if (it != videos_.end()) {
            // A new clip on the same surface keeps the old picture until its first frame.
            s.texture = it->second.texture;
            s.w = it->second.w;
            s.h = it->second.h;
            // Ownership of the texture has passed to the new state; clearing the old pointer
            // leaves a single owner. The old decoder is shut down before the new state takes its
            // place.
            it->second.texture = nullptr;
            it->second.decoder.reset();
            it->second = std::move(s);
        } else {
            it = videos_.emplace(&video, std::move(s)).first;
        }
    }
    VideoState& s = it->second;
    s.lastSeen = frame_;
    if (s.decoder && s.decoder->failed()) {
        LogOnce("video:" + s.file, "Video unreadable: " + s.file + " (" + s.decoder->error() + ")");
        // The log key set above also stops a later replay from creating a decoder for this file.
        s.decoder.reset();
    }
    if (s.decoder) {
        const std::uint64_t now = SDL_GetTicks64();
        // The clock stays at 0 until a first frame is taken, so decoder start-up does not use up
        // playing time. After that it follows the frame's own time: a first time of 0.04 s and 500
        // ms elapsed give 0.54 s.
        const double clock =
            s.clockStarted ? s.firstTime + static_cast<double>(now - s.clockStartMs) / 1000.0 : 0;
        VideoDecoder::Frame f;
        if (s.decoder->TakeDue(clock, f)) {
            if (!s.clockStarted) {
                s.clockStarted = true;
                s.clockStartMs = now;
                s.firstTime = f.time;
            }
            // The streaming texture is reused while the size stays the same. A failed creation
            // leaves it null, so the next due frame tries again.
            if (!s.texture || s.w != f.w || s.h != f.h) {
                SDL_DestroyTexture(s.texture);
                s.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                              f.w, f.h);
                s.w = f.w;
                s.h = f.h;
                if (s.texture) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
            }
            // The last argument is the row length in bytes at four bytes per pixel: 640 pixels
            // make 2560.
            if (s.texture) SDL_UpdateTexture(s.texture, nullptr, f.rgba.data(), f.w * 4);
            ++TextureGeneration(renderer_);
        }
    }
    return s.texture;
}

// Keys are compared by address and not dereferenced here, so entries of components that no longer
// exist can be removed.
void MediaPlayers::EndFrame() {
    for (auto it = videos_.begin(); it != videos_.end();) {
        // A state last seen in frame 10 survives frame 190 and is dropped at the end of frame 191.
        if (it->second.lastSeen + kUnseenFrames < frame_) {
            SDL_DestroyTexture(it->second.texture);
            ++TextureGeneration(renderer_);
            it = videos_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = gifs_.begin(); it != gifs_.end();) {
        if (it->second.lastSeen + kUnseenFrames < frame_)
            it = gifs_.erase(it);
        else
            ++it;
    }
    // Comes after the sweep of gifs_, so clips whose last player was just dropped are already
    // expired.
    for (auto it = gifClips_.begin(); it != gifClips_.end();) {
        if (it->second.expired())
            it = gifClips_.erase(it);
        else
            ++it;
    }
    ++frame_;
}
