#pragma once
// Video clips and animated pictures shown on a RawImage of the same node. The desktop backend
// decodes them (FFmpeg, SDL_image animations); headless runs keep only the state, so screen
// logic behaves the same. Main thread only.
#include <string>

#include "engine/Node.h"

class VideoSurface : public Component {
  public:
    // Resource path ("Video/q12") or full file path.
    std::string clip;
    bool loop = true;
    void Play() {
        playing_ = true;
        ++plays_;
    }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    int plays() const { return plays_; }
    std::unique_ptr<Component> Clone() const override {
        auto v = std::make_unique<VideoSurface>();
        v->clip = clip;
        v->loop = loop;
        return v;
    }

  private:
    bool playing_ = false;
    int plays_ = 0;
};

class GifPlayer : public Component {
  public:
    // Resource path ("Gif/q7") or full file path.
    std::string file;
    void Play(const std::string& f) {
        file = f;
        playing_ = true;
        ++plays_;
    }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    int plays() const { return plays_; }
    std::unique_ptr<Component> Clone() const override {
        auto g = std::make_unique<GifPlayer>();
        g->file = file;
        return g;
    }

  private:
    bool playing_ = false;
    int plays_ = 0;
};
