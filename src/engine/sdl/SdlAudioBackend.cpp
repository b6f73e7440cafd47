/*
 * Plays clips through SDL_mixer, with a player's index doubling as its mixer channel. SetClip
 * loads a file through a cache shared by all players, and Play starts it with the stored volume
 * and loop setting. Without a sound device open_ stays false: the players still keep their state,
 * but no mixer channel is touched.
 */
#include "engine/sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/DebugLog.h"

namespace {
// Maps 0..1 to the mixer's 0..128, so 0.5 becomes 64; values outside the range are clamped.
int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}
}  // namespace

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        DebugLog::LogWarning(std::string("Audio: no sound device, playing silently (") + SDL_GetError() +
                             ")");
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // WAV needs no decoder; a missing one fails per clip
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        DebugLog::LogWarning(std::string("Audio: no sound device, playing silently (") + Mix_GetError() +
                             ")");
        // Undone here because the destructor returns early when open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(16);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) return;
    // Channels stop before the chunks they read are freed, and the chunks go while the mixer is
    // still open.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Null for an id that CreatePlayer never returned; callers then do nothing.
SdlAudioBackend::Player* SdlAudioBackend::At(int player) {
    if (player < 0 || static_cast<std::size_t>(player) >= players_.size()) return nullptr;
    return &players_[static_cast<std::size_t>(player)];
}

const SdlAudioBackend::Player* SdlAudioBackend::At(int player) const {
    if (player < 0 || static_cast<std::size_t>(player) >= players_.size()) return nullptr;
    return &players_[static_cast<std::size_t>(player)];
}

int SdlAudioBackend::CreatePlayer() {
    players_.emplace_back();
    const int id = static_cast<int>(players_.size()) - 1;
    // Passing -1 only asks for the count. Growing to twice the need keeps this rare: id 16 with 16
    // channels asks for 34.
    if (open_ && Mix_AllocateChannels(-1) <= id) Mix_AllocateChannels(std::max(16, (id + 1) * 2));
    return id;
}

Mix_Chunk* SdlAudioBackend::Load(const std::string& file) {
    if (file.empty() || !open_) return nullptr;
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    // A bad file is tried and warned about once, not at every SetClip.
    if (failed_.count(file)) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        failed_.insert(file);
        DebugLog::LogWarning("Sound unreadable: " + file + " (" + Mix_GetError() + ")");
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

void SdlAudioBackend::SetClip(int player, const std::string& filePath) {
    Player* p = At(player);
    // Setting the same file again does not interrupt playback.
    if (!p || p->file == filePath) return;
    // A new clip ends the old one, as on the phone.
    if (open_) Mix_HaltChannel(player);
    p->playing = p->paused = false;
    p->file = filePath;
    p->chunk = Load(filePath);
}

void SdlAudioBackend::SetLoop(int player, bool loop) {
    // The mixer gets the loop count in Play, so a running sound keeps its old setting.
    if (Player* p = At(player)) p->loop = loop;
}

void SdlAudioBackend::SetVolume(int player, float volume) {
    Player* p = At(player);
    if (!p) return;
    // Stored even without a device, and applied again by every Play.
    p->volume = volume;
    if (open_) Mix_Volume(player, MixVolume(volume));
}

void SdlAudioBackend::Play(int player) {
    Player* p = At(player);
    if (!p) return;
    // Set before the early return so that a silent looping player still reports that it is
    // playing.
    p->playing = true;
    p->paused = false;
    if (!open_ || !p->chunk) return;
    Mix_Volume(player, MixVolume(p->volume));
    if (Mix_PlayChannel(player, p->chunk, p->loop ? -1 : 0) < 0)
        DebugLog::LogDebug("Sound not played: " + p->file + " (" + Mix_GetError() + ")");
}

void SdlAudioBackend::Pause(int player) {
    Player* p = At(player);
    if (!p || !p->playing) return;
    // playing stays true during a pause; paused alone tells the two states apart.
    p->paused = true;
    if (open_) Mix_Pause(player);
}

void SdlAudioBackend::UnPause(int player) {
    Player* p = At(player);
    if (!p || !p->paused) return;
    p->paused = false;
    if (open_) Mix_Resume(player);
}

void SdlAudioBackend::Stop(int player) {
    Player* p = At(player);
    if (!p) return;
    p->playing = p->paused = false;
    if (open_) Mix_HaltChannel(player);
}

bool SdlAudioBackend::IsPlaying(int player) const {
    const Player* p = At(player);
    if (!p || !p->playing || p->paused) return false;
    // A silent player cannot know when a one-shot clip would have ended; a loop never ends.
    if (!open_ || !p->chunk) return p->loop;
    // The playing flag is not cleared when a one-shot ends, so the mixer decides. It also counts
    // paused channels as playing, which is why paused is tested first.
    return Mix_Playing(player) != 0;
}

// True only for a clip that was really loaded, so it is false for every player without a device.
bool SdlAudioBackend::HasClip(int player) const {
    const Player* p = At(player);
    return p && p->chunk;
}
