/*
 * Gives nodes sound through a replaceable backend, and supplies one backend that only records what
 * it is told. An AudioSource keeps its own clip, loop, volume and play state and creates a backend
 * player when a call first needs one. If the engine's backend changes, the next call through
 * Backend() makes a new player there and hands over loop, volume and clip, but does not start it.
 * The recording backend changes its players and call log under one mutex.
 */
#include "engine/Audio.h"

#include <cstdio>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Resources.h"

// ---------------------------------------------------------------- RecordingAudioBackend

namespace {

// "%g" drops trailing zeros, so the log reads "volume 1 0.5" or "volume 1 1", which is easy to
// compare as text.
std::string FormatVolume(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

// Players are not removed, so an id stays valid for the backend's lifetime. The id is the size
// after the append: the first player gets 1 and sits at index 0.
int RecordingAudioBackend::CreatePlayer() {
    std::scoped_lock lock(mu_);
    players_.emplace_back();
    int id = static_cast<int>(players_.size());  // ids start at 1
    calls_.push_back("create " + std::to_string(id));
    return id;
}

// The pointer goes into a vector that CreatePlayer may reallocate, so it must not be kept after
// the lock is released.
RecordingAudioBackend::Player* RecordingAudioBackend::At(int player) {
    if (player < 1 || player > static_cast<int>(players_.size())) return nullptr;
    return &players_[static_cast<std::size_t>(player - 1)];
}

// The call is logged even for an unknown id. On a known player a new clip ends playback and clears
// the pause, while loop and volume stay.
void RecordingAudioBackend::SetClip(int player, const std::string& filePath) {
    std::scoped_lock lock(mu_);
    calls_.push_back("clip " + std::to_string(player) + " " + filePath);
    if (Player* p = At(player)) {
        p->clip = filePath;
        p->playing = false;
        p->paused = false;
    }
}

void RecordingAudioBackend::SetLoop(int player, bool loop) {
    std::scoped_lock lock(mu_);
    calls_.push_back("loop " + std::to_string(player) + (loop ? " true" : " false"));
    if (Player* p = At(player)) p->loop = loop;
}

void RecordingAudioBackend::SetVolume(int player, float volume) {
    std::scoped_lock lock(mu_);
    calls_.push_back("volume " + std::to_string(player) + " " + FormatVolume(volume));
    if (Player* p = At(player)) p->volume = volume;
}

// The log line carries the clip set at that moment. `plays` rises only when there is a clip, so it
// counts real starts; UnPause does not add to it.
void RecordingAudioBackend::Play(int player) {
    std::scoped_lock lock(mu_);
    Player* p = At(player);
    calls_.push_back("play " + std::to_string(player) + " " + (p ? p->clip : std::string()));
    if (!p) return;
    // A player without a clip stays silent.
    p->playing = !p->clip.empty();
    p->paused = false;
    if (p->playing) ++p->plays;
}

// Only a playing player can become paused, so a later UnPause cannot start one that was stopped.
void RecordingAudioBackend::Pause(int player) {
    std::scoped_lock lock(mu_);
    calls_.push_back("pause " + std::to_string(player));
    Player* p = At(player);
    if (!p || !p->playing) return;
    p->playing = false;
    p->paused = true;
}

void RecordingAudioBackend::UnPause(int player) {
    std::scoped_lock lock(mu_);
    calls_.push_back("unpause " + std::to_string(player));
    Player* p = At(player);
    if (!p || !p->paused) return;
    p->playing = true;
    p->paused = false;
}

// Clearing `paused` as well makes a following UnPause do nothing; only Play starts the player
// again.
void RecordingAudioBackend::Stop(int player) {
    std::scoped_lock lock(mu_);
    calls_.push_back("stop " + std::to_string(player));
    if (Player* p = At(player)) {
        p->playing = false;
        p->paused = false;
    }
}

bool RecordingAudioBackend::IsPlaying(int player) const {
    std::scoped_lock lock(mu_);
    if (player < 1 || player > static_cast<int>(players_.size())) return false;
    return players_[static_cast<std::size_t>(player - 1)].playing;
}

// Returns a copy taken under the lock. An unknown id gives a default state: no clip, volume 1, no
// plays.
RecordingAudioBackend::Player RecordingAudioBackend::state(int player) const {
    std::scoped_lock lock(mu_);
    if (player < 1 || player > static_cast<int>(players_.size())) return {};
    return players_[static_cast<std::size_t>(player - 1)];
}

// A copy, so another thread can go through it while new calls are being logged.
std::vector<std::string> RecordingAudioBackend::calls() const {
    std::scoped_lock lock(mu_);
    return calls_;
}

// Empties only the log. Players and their ids remain, so after two players the next one is still
// logged as "create 3".
void RecordingAudioBackend::ClearCalls() {
    std::scoped_lock lock(mu_);
    calls_.clear();
}

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource() = default;

// Compares with the engine's current backend without going through Backend(), which could create a
// player just to stop it.
AudioSource::~AudioSource() {
    // A destroyed node falls silent; only talk to the backend that made the player.
    if (backend_ && backend_ == Engine::Ins().audio() && player_ >= 0) backend_->Stop(player_);
}

IAudioBackend* AudioSource::Backend() {
    IAudioBackend* b = Engine::Ins().audio();
    if (b != backend_) {
        // First use, or the engine's backend changed: make a player there and give it our state.
        backend_ = b;
        // The old id means nothing on another backend. It stays -1 while the engine has none, and
        // a later backend then counts as a change and gets a player.
        player_ = -1;
        if (b) {
            player_ = b->CreatePlayer();
            b->SetLoop(player_, loop_);
            b->SetVolume(player_, volume_);
            if (!file_.empty()) b->SetClip(player_, file_);
        }
    }
    return b;
}

void AudioSource::SetClip(const std::string& pathOrFile) {
    IAudioBackend* b = Backend();  // before the change, so a new player is not told twice
    // The requested name is kept even if no file is found, so clip() can be set while clipFile()
    // is empty.
    clip_ = pathOrFile;
    file_.clear();
    if (!pathOrFile.empty()) {
        std::error_code ec;
        // A leading slash means a full path, which must be an existing regular file; other names
        // go through the resource lookup. The error code overload keeps a failed file check from
        // throwing.
        if (pathOrFile.front() == '/') {
            if (std::filesystem::is_regular_file(pathOrFile, ec)) file_ = pathOrFile;
        } else if (auto f = Resources::Resolve(pathOrFile, ResourceKind::Audio)) {
            file_ = *f;
        }
    }
    playing_ = false;
    paused_ = false;
    // A missing sound leaves the player with no clip: silent, nothing reported.
    if (b) b->SetClip(player_, file_);
}

// Does not create a player just for a setting: the value is stored, and Backend() passes it on
// when a player is made. SetVolume works the same way.
void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (backend_ && backend_ == Engine::Ins().audio()) backend_->SetLoop(player_, loop);
}

void AudioSource::SetVolume(float v) {
    // Limited to 0 to 1 before it is stored or sent: 1.4 becomes 1 and -0.2 becomes 0.
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (backend_ && backend_ == Engine::Ins().audio()) backend_->SetVolume(player_, volume_);
}

void AudioSource::Play() {
    playing_ = !file_.empty();
    paused_ = false;
    if (IAudioBackend* b = Backend()) b->Play(player_);
}

// The local flags follow the same rules as the recording backend's, so pausing a stopped source
// does not make it resumable, with or without a backend.
void AudioSource::Pause() {
    if (playing_) {
        playing_ = false;
        paused_ = true;
    }
    if (IAudioBackend* b = Backend()) b->Pause(player_);
}

void AudioSource::UnPause() {
    if (paused_) {
        playing_ = true;
        paused_ = false;
    }
    if (IAudioBackend* b = Backend()) b->UnPause(player_);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    if (IAudioBackend* b = Backend()) b->Stop(player_);
}

// The backend's answer is used when this source has a player there. The local flag serves when the
// engine has no backend or has one this source has not used yet.
bool AudioSource::isPlaying() const {
    IAudioBackend* b = Engine::Ins().audio();
    if (b && b == backend_) return b->IsPlaying(player_);
    return playing_;
}

// The copy starts stopped and without a player; it gets its own on first use, so the two nodes do
// not control the same sound.
std::unique_ptr<Component> AudioSource::Clone() const {
    auto a = std::make_unique<AudioSource>();
    a->clip_ = clip_;
    a->file_ = file_;
    a->loop_ = loop_;
    a->volume_ = volume_;
    return a;
}
