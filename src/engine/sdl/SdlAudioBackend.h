#pragma once
// IAudioBackend over SDL_mixer: every player owns one mixer channel; clips are decoded once per
// file and shared. Without a sound device (no driver, no card) it logs once and keeps only the
// players' state, so the client carries on silently. Main thread only.
#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Audio.h"

class SdlAudioBackend : public IAudioBackend {
  public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    int CreatePlayer() override;
    void SetClip(int player, const std::string& filePath) override;
    void SetLoop(int player, bool loop) override;
    void SetVolume(int player, float volume) override;
    void Play(int player) override;
    void Pause(int player) override;
    void UnPause(int player) override;
    void Stop(int player) override;
    bool IsPlaying(int player) const override;

    // Whether a sound device is open.
    bool open() const { return open_; }
    // Whether the player has a decoded clip.
    bool HasClip(int player) const;

  private:
    struct Player {
        std::string file;
        Mix_Chunk* chunk = nullptr;  // borrowed from chunks_
        bool loop = false;
        float volume = 1;
        bool playing = false;
        bool paused = false;
    };
    Player* At(int player);
    const Player* At(int player) const;
    Mix_Chunk* Load(const std::string& file);

    bool open_ = false;
    std::vector<Player> players_;  // player id = index = mixer channel
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_set<std::string> failed_;
};
