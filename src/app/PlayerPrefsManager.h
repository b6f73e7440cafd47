#pragma once
// Typed access to the stored preferences the client writes: the device id and the sound
// settings (keys prefixed by the text under "tarnUid", normally empty). Booleans are stored as
// "True"/"False". Main thread only.
#include <string>

class PlayerPrefsManager {
  public:
    // The stored device id; computed from the platform once and stored on first read.
    static std::string Device();
    static std::string PlayerName();
    static void SetPlayerName(const std::string& name);
    // First read on a fresh install stores false and returns true.
    static bool IsFirst();
    static void SetIsFirst(bool value);
    // Volume 0..1; the first read ever stores 0.5. Writing also sets every player's volume.
    static float Sound();
    static void SetSound(float volume);
    // Sound effects on/off (true when never set). Switching on puts the volume back to 1.0.
    static bool MusicSwitch();
    static void SetMusicSwitch(bool on);
    // Background music on/off (true when never set). Off pauses the music; on restarts it
    // and puts the volume back to 1.0.
    static bool SoundSwitch();
    static void SetSoundSwitch(bool on);

    static std::string Prefix();
    static bool ParseBool(const std::string& text);
    static const char* BoolText(bool value) { return value ? "True" : "False"; }
};
