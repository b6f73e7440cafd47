#pragma once
// Background music and interface sound effects: one player per SoundType on the controller's
// node, so a new effect cuts off the one playing. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "app/SingletonObject.h"

class AudioSource;

enum class SoundType : std::int32_t { BGM = 1, Audio = 2, Effect = 3 };

class AudioController : public SingletonObject<AudioController> {
  public:
    static constexpr const char* kName = "AudioController";

    std::string bgmName = "new_bg";
    std::string audioPath = "Audio/system/";

    void PlayBgm();
    void PlayEffect(const std::string& name);
    void PauseEffect();
    void BGMPause();
    void BGMStop();
    void BGMReplay();
    void PauseAll();
    void SetVolumeAll(float volume);

    // The player of a type, or null before its first use.
    AudioSource* Player(SoundType type) const;

  private:
    AudioSource* GetOrCreate(SoundType type, bool loop);
    // Full file path of the sound, or empty (silence) when there is none; logged once per path.
    std::string LoadClip(const std::string& name);

    std::map<SoundType, AudioSource*> AudioDic;  // components of this node
    std::set<std::string> reportedMissing_;
};
