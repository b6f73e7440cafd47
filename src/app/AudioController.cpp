/*
 * Keeps one AudioSource per sound type, created on the first play and reused with a new clip
 * afterwards. The play methods check the player's preference, fetch or create the source, resolve
 * the file and start it. The pause, stop and replay methods act only on a source that already
 * exists, so calling them before the first play does nothing.
 */
#include "app/AudioController.h"

#include "app/PlayerPrefsManager.h"
#include "engine/Audio.h"
#include "engine/DebugLog.h"
#include "engine/Resources.h"
#include "ui/framework/ResourceLoader.h"

AudioSource* AudioController::Player(SoundType type) const {
    auto it = AudioDic.find(type);
    return it == AudioDic.end() ? nullptr : it->second;
}

// `loop` and the stored volume are applied only when the source is created. A later volume change
// reaches existing sources through SetVolumeAll, not through the next play.
AudioSource* AudioController::GetOrCreate(SoundType type, bool loop) {
    if (AudioSource* p = Player(type)) return p;
    AudioSource* p = node()->Add<AudioSource>();
    p->SetLoop(loop);
    AudioDic[type] = p;
    p->SetVolume(PlayerPrefsManager::Sound());
    return p;
}

std::string AudioController::LoadClip(const std::string& name) {
    const std::string path = audioPath + name;
    if (auto file = ResourceLoader::Ins().Load(path, ResourceKind::Audio)) return *file;
    if (reportedMissing_.insert(path).second) DebugLog::LogWarning("sound not found: " + path);
    return {};
}

void AudioController::PlayBgm() {
    if (!PlayerPrefsManager::SoundSwitch()) return;
    AudioSource* p = GetOrCreate(SoundType::BGM, true);
    p->SetClip(LoadClip(bgmName));
    p->Play();
}

void AudioController::PlayEffect(const std::string& name) {
    if (!PlayerPrefsManager::MusicSwitch()) return;
    AudioSource* p = GetOrCreate(SoundType::Effect, false);
    p->SetClip(LoadClip(name));
    p->Play();
}

void AudioController::PauseEffect() {
    if (AudioSource* p = Player(SoundType::Effect)) p->Pause();
}

void AudioController::BGMPause() {
    if (AudioSource* p = Player(SoundType::BGM)) p->Pause();
}

void AudioController::BGMStop() {
    if (AudioSource* p = Player(SoundType::BGM)) p->Stop();
}

void AudioController::BGMReplay() {
    AudioSource* p = Player(SoundType::BGM);
    // Leaves music that is already playing alone, so repeated calls do not start the track over.
    if (p && !p->isPlaying()) p->Play();
}

void AudioController::PauseAll() {
    for (auto& [type, p] : AudioDic)
        if (p->isPlaying()) p->Pause();
}

void AudioController::SetVolumeAll(float volume) {
    for (auto& [type, p] : AudioDic) p->SetVolume(volume);
}
