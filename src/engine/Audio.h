#pragma once
// Audio playback interface. The desktop backend plays through SDL_mixer; headless runs use the
// recording backend, which keeps every call so tests can see what would have sounded.
// Main thread only.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Node.h"

class IAudioBackend {
  public:
    virtual ~IAudioBackend() = default;
    virtual int CreatePlayer() = 0;
    // Full file path of the clip; an empty or unloadable path leaves the player silent.
    virtual void SetClip(int player, const std::string& filePath) = 0;
    virtual void SetLoop(int player, bool loop) = 0;
    virtual void SetVolume(int player, float volume) = 0;
    virtual void Play(int player) = 0;  // from the beginning
    virtual void Pause(int player) = 0;
    virtual void UnPause(int player) = 0;
    virtual void Stop(int player) = 0;
    virtual bool IsPlaying(int player) const = 0;
};

// Keeps the state of each player and a log of calls ("play 1 /path/new_bg.ogg", ...).
class RecordingAudioBackend : public IAudioBackend {
  public:
    struct Player {
        std::string clip;
        bool loop = false;
        float volume = 1;
        bool playing = false;
        bool paused = false;
        int plays = 0;
    };
    int CreatePlayer() override;
    void SetClip(int player, const std::string& filePath) override;
    void SetLoop(int player, bool loop) override;
    void SetVolume(int player, float volume) override;
    void Play(int player) override;
    void Pause(int player) override;
    void UnPause(int player) override;
    void Stop(int player) override;
    bool IsPlaying(int player) const override;

    Player state(int player) const;
    std::vector<std::string> calls() const;
    void ClearCalls();

  private:
    Player* At(int player);  // mu_ held; null for an unknown id
    mutable std::mutex mu_;  // guards players_ and calls_ (tests read from their thread)
    std::vector<Player> players_;
    std::vector<std::string> calls_;
};

// A sound player on a node, talking to the engine's audio backend (silent when there is none).
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;
    // Resource path under assets/ ("Audio/system/new_bg") or a full file path; empty = no clip.
    void SetClip(const std::string& pathOrFile);
    const std::string& clip() const { return clip_; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    void SetVolume(float v);
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const;
    std::unique_ptr<Component> Clone() const override;

    // Full file path the clip resolved to (empty: no such sound).
    const std::string& clipFile() const { return file_; }

  private:
    // The engine's backend, with this source's player on it (null: silent).
    IAudioBackend* Backend();
    IAudioBackend* backend_ = nullptr;  // the backend player_ belongs to
    int player_ = -1;
    std::string clip_;
    std::string file_;
    bool loop_ = false;
    float volume_ = 1;
    // Kept without a backend too, so screen logic sees the same states.
    bool playing_ = false;
    bool paused_ = false;
};
