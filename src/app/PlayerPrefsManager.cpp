/*
 * Maps typed preferences onto PlayerPrefs entries, with the sound setters also driving
 * AudioController at once. Setting keys are rebuilt from the prefix on each access, so a new text
 * under "tarnUid" switches to another set of entries. Several getters write a default on their
 * first read, and turning a switch on goes through SetSound, so even a read can change the volume.
 */
#include "app/PlayerPrefsManager.h"

#include <algorithm>
#include <cctype>

#include "app/AudioController.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"

std::string PlayerPrefsManager::Prefix() {
    return PlayerPrefs::GetString("tarnUid");
}

bool PlayerPrefsManager::ParseBool(const std::string& text) {
    // Case and surrounding blanks do not matter; anything but "true" reads as false.
    auto b = text.find_first_not_of(" \t\r\n");
    auto e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    // For " True " b is 1 and e is 4, so four characters remain.
    std::string t = text.substr(b, e - b + 1);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t == "true";
}

std::string PlayerPrefsManager::Device() {
    std::string id = PlayerPrefs::GetString("device");
    if (!id.empty()) return id;
    Engine& e = Engine::Ins();
    id = e.DeviceUniqueIdentifier() + std::to_string(e.GraphicsDeviceId());
    PlayerPrefs::SetString("device", id);
    return id;
}

std::string PlayerPrefsManager::PlayerName() {
    return PlayerPrefs::GetString("tarnUid");
}

void PlayerPrefsManager::SetPlayerName(const std::string& name) {
    PlayerPrefs::SetString("tarnUid", name);
}

bool PlayerPrefsManager::IsFirst() {
    const std::string v = PlayerPrefs::GetString(Prefix() + "first");
    if (v.empty()) {
        SetIsFirst(false);
        return true;
    }
    return ParseBool(v);
}

void PlayerPrefsManager::SetIsFirst(bool value) {
    PlayerPrefs::SetString(Prefix() + "first", BoolText(value));
}

float PlayerPrefsManager::Sound() {
    // IsFirst stores "False" as it answers, so the 0.5 goes in on the first read and later calls
    // keep the stored volume.
    if (IsFirst()) SetSound(0.5f);
    return PlayerPrefs::GetFloat(Prefix() + "sound", 0.0f);
}

void PlayerPrefsManager::SetSound(float volume) {
    PlayerPrefs::SetFloat(Prefix() + "sound", volume);
    AudioController::Ins().SetVolumeAll(volume);
}

bool PlayerPrefsManager::MusicSwitch() {
    const std::string v = PlayerPrefs::GetString(Prefix() + "musicswitch");
    if (v.empty()) {
        // Goes through the setter, so the first read also raises the volume to 1.0.
        SetMusicSwitch(true);
        return true;
    }
    return ParseBool(v);
}

void PlayerPrefsManager::SetMusicSwitch(bool on) {
    PlayerPrefs::SetString(Prefix() + "musicswitch", BoolText(on));
    if (on) SetSound(1.0f);
}

bool PlayerPrefsManager::SoundSwitch() {
    const std::string v = PlayerPrefs::GetString(Prefix() + "SoundSwitch");
    if (v.empty()) {
        // The first read takes the setter's whole path: it stores "True", starts the background
        // music and sets the volume to 1.0.
        SetSoundSwitch(true);
        return true;
    }
    return ParseBool(v);
}

void PlayerPrefsManager::SetSoundSwitch(bool on) {
    PlayerPrefs::SetString(Prefix() + "SoundSwitch", BoolText(on));
    if (!on) {
        AudioController::Ins().BGMPause();
    } else {
        AudioController::Ins().PlayBgm();
        SetSound(1.0f);
    }
}
