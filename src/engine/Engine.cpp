/*
 * Runs the game one frame at a time on a main thread and owns the scene those frames work on.
 * Other threads take part through a mutex-guarded queue of posts, which RunFrame empties in one
 * swap and works through before it updates behaviours. Behaviours are gathered into lists with
 * life tokens, so scene code may destroy or hide nodes while a list is being walked. Reloads, and
 * quits asked for inside a frame, are held as flags until a fixed point in the frame. RunFrame
 * writes the game clocks that Time reads.
 */
#include "engine/Engine.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/Behaviour.h"
#include "engine/DebugLog.h"
#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"
#include "engine/Tween.h"
#include "engine/WebRequest.h"
#include "engine/Window.h"

namespace {

constexpr int kGraphicsDeviceId = 1;

// An empty dir means the current folder. With /x as that folder, "." becomes "/x/.", normalises to
// "/x/" and loses its slash to give "/x". One spelling per folder matters because
// DeviceUniqueIdentifier compares folders as strings. When the path cannot be resolved, dir comes
// back unchanged.
std::string AbsoluteDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
    if (ec) return dir;
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

enum class PostKind : std::uint8_t { BackKey, Pause, Focus, Quit, Call };

// Pause and Focus carry their new state in flag, and Call carries its action in fn; the other
// kinds use neither.
struct Posted {
    PostKind kind = PostKind::Call;
    bool flag = false;
    std::function<void()> fn;
};

// A behaviour pointer that may outlive its target. Check alive() before each use of b, since any
// callback can destroy behaviours further down the list.
struct Live {
    Behaviour* b;
    std::weak_ptr<void> token;
    bool alive() const { return !token.expired(); }
};

// Runs one piece of scene code; an escaping error is logged here so it cannot end the frame.
template <class Fn>
void Guarded(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        DebugLog::LogError(std::string("engine: ") + what + " threw: " + e.what());
    }
}

// Accepts exactly what RandomHexId produces: 32 lower-case hex digits. Upper case is refused.
bool IsHexId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Four 32-bit draws give eight digits each, lowest four bits first, so a draw of 0x1234abcd is
// appended as "dcba4321".
std::string RandomHexId() {
    std::random_device rd;
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = rd();
        for (int k = 0; k < 8; ++k) id += digits[(v >> (k * 4)) & 15];
    }
    return id;
}

}  // namespace

struct Engine::Impl {
    std::mutex postLock;  // guards posted
    std::vector<Posted> posted;

    std::atomic<std::thread::id> mainThread{};
    std::atomic<bool> bound{false};

    // Frame clock, written by RunFrame on the main thread.
    double gameTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    std::int64_t frameCount = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // Seconds added to the system clock by UtcNowUnixSeconds; atomic, so it can be read and moved
    // without a lock.
    std::atomic<std::int64_t> wallOffset{0};

    // True while RunFrame is working; it makes Quit defer instead of delivering at once.
    bool inFrame = false;
    bool quitPending = false;
    // Keeps OnApplicationQuit to one round until Reset, however often Quit is called.
    bool quitDelivered = false;
    bool sceneLoaded = false;

    mutable std::mutex deviceLock;  // guards the two cached fields below
    mutable std::string deviceId;
    // The data folder deviceId was read for; a different dataDir_ makes the cached id stale.
    mutable std::string deviceIdDir;

    // Behaviours of the scene in tree order; with visibleOnly, inactive subtrees are skipped.
    static void Collect(Node* n, bool visibleOnly, std::vector<Live>& out) {
        if (visibleOnly && !n->activeSelf()) return;
        for (std::size_t c = 0; c < n->ComponentCount(); ++c)
            if (auto* b = dynamic_cast<Behaviour*>(n->ComponentAt(c))) out.push_back({b, b->lifeToken()});
        for (std::size_t i = 0; i < n->ChildCount(); ++i) Collect(n->Child(i), visibleOnly, out);
    }
    std::vector<Live> Behaviours(const Engine& e, bool visibleOnly) const {
        std::vector<Live> out;
        for (std::size_t i = 0; i < e.roots_.size(); ++i) Collect(e.roots_[i].get(), visibleOnly, out);
        return out;
    }
};

Engine& Engine::Ins() {
    static Engine* e = new Engine();  // never destroyed: late threads may still post
    return *e;
}

// The relative defaults are resolved here, so a later change of working directory does not move
// them. Preferences are not opened until SetDataDir is called.
Engine::Engine() : impl_(std::make_unique<Impl>()) {
    assetsDir_ = AbsoluteDir(assetsDir_);
    dataDir_ = AbsoluteDir(dataDir_);
}

// ---------------------------------------------------------------- scene

void Engine::SetStartScene(std::string name, SceneBuilder builder) {
    sceneName_ = std::move(name);
    sceneBuilder_ = std::move(builder);
}

void Engine::LoadStartScene() {
    AssertMainThread("Engine::LoadStartScene");
    // Each root leaves the vector before it is destroyed: a destructor may look at the scene.
    for (std::size_t i = roots_.size(); i-- > 0;) {
        // Walking backwards means an erase shifts only roots already visited. The bounds check is
        // repeated because a destructor may have removed other roots and left i past the end.
        if (i >= roots_.size() || roots_[i]->persistent) continue;
        std::unique_ptr<Node> dead = std::move(roots_[i]);
        roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(i));
        dead.reset();
    }
    // Set before the builder runs, so it reads true inside the builder and stays true if the
    // builder throws.
    impl_->sceneLoaded = true;
    if (sceneBuilder_) Guarded("scene builder", [&] { sceneBuilder_(*this); });
}

bool Engine::sceneLoaded() const {
    return impl_->sceneLoaded;
}

void Engine::ReloadScene() {
    reloadRequested_ = true;
}

Node* Engine::AddRoot(std::unique_ptr<Node> root) {
    if (!root) return nullptr;
    if (root->parent()) {
        DebugLog::LogError("Engine::AddRoot: \"" + root->name() + "\" has a parent");
        return nullptr;
    }
    Node* raw = root.get();
    if (!IsMainThread()) {
        // Engine-hosted singletons may be first reached from a worker thread: the root joins
        // the scene at the start of the next frame; until then the pending action owns it.
        auto holder = std::make_shared<std::unique_ptr<Node>>(std::move(root));
        // std::function needs a copyable callable, so the lambda shares a holder instead of
        // capturing the unique_ptr. If Reset drops the queue first, the holder destroys the root.
        RunOnMainThread([this, holder] {
            (*holder)->sceneRoot_ = true;
            roots_.push_back(std::move(*holder));
        });
        return raw;
    }
    root->sceneRoot_ = true;
    roots_.push_back(std::move(root));
    return raw;
}

Node* Engine::AddRoot(std::string name) {
    return AddRoot(std::make_unique<Node>(std::move(name)));
}

// Compares addresses only and never reads through root. A root still waiting in the post queue is
// not found yet. The remaining roots keep their order.
std::unique_ptr<Node> Engine::DetachRoot(Node* root) {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].get() != root) continue;
        std::unique_ptr<Node> owned = std::move(roots_[i]);
        roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(i));
        owned->sceneRoot_ = false;
        return owned;
    }
    return nullptr;
}

void Engine::DontDestroyOnLoad(Node* root) {
    if (!root) return;
    if (!IsMainThread()) {
        // Follows a root handed over by AddRoot from the same thread, in post order.
        RunOnMainThread([this, root] { DontDestroyOnLoad(root); });
        return;
    }
    if (root->parent()) {
        DebugLog::LogWarning("DontDestroyOnLoad: \"" + root->name() + "\" is not a root");
        return;
    }
    root->persistent = true;
}

// A root wins over a deeper node even when that node sits in an earlier root: with roots A (child
// "Shop") and "Shop", the root is returned.
Node* Engine::Find(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    Node* hit = nullptr;
    for (auto& r : roots_) {
        r->Walk([&](Node* n) {
            if (n->name() != name) return true;
            hit = n;
            return false;
        });
        if (hit) return hit;
    }
    return nullptr;
}

// ---------------------------------------------------------------- frame

void Engine::RunFrame(float dt) {
    Impl& m = *impl_;
    // Without an earlier BindMainThread, the thread that runs the first frame becomes the main
    // thread.
    if (!m.bound.load()) BindMainThread();
    AssertMainThread("Engine::RunFrame");
    m.inFrame = true;

    // Polled before the queue is swapped out, so whatever the backend posts here still belongs to
    // this frame.
    if (window_) window_->PollEvents();

    // A negative step counts as zero, so game time never runs backwards. With dt 0.02 and
    // timeScale 0.5, deltaTime is 0.01 and unscaledDeltaTime stays 0.02.
    if (dt < 0) dt = 0;
    m.unscaledDeltaTime = dt;
    m.deltaTime = dt * m.timeScale;
    m.gameTime += static_cast<double>(dt) * static_cast<double>(m.timeScale);
    ++m.frameCount;

    // Input, lifecycle and hand-offs posted since the last frame, in post order. Later posts,
    // those made by what runs here included, wait for the next frame.
    backKeyThisFrame_ = false;
    std::vector<Posted> batch;
    {
        // The lock covers only the swap. Actions run without it and can post again without
        // deadlocking.
        std::scoped_lock lock(m.postLock);
        batch.swap(m.posted);
    }
    for (Posted& p : batch) {
        switch (p.kind) {
            case PostKind::BackKey:
                // Several presses in one batch merge into a single flag.
                backKeyThisFrame_ = true;
                break;
            case PostKind::Pause:
                // Gathered anew for each post, so behaviours created by an earlier action in the
                // batch are told too, as are those on inactive nodes.
                for (Live& l : m.Behaviours(*this, false))
                    if (l.alive()) Guarded("OnApplicationPause", [&] { l.b->OnApplicationPause(p.flag); });
                break;
            case PostKind::Focus:
                for (Live& l : m.Behaviours(*this, false))
                    if (l.alive()) Guarded("OnApplicationFocus", [&] { l.b->OnApplicationFocus(p.flag); });
                break;
            case PostKind::Quit:
                m.quitPending = true;
                break;
            case PostKind::Call:
                if (p.fn) Guarded("main-thread call", p.fn);
                break;
        }
    }
    // quitPending is already set, so this call delivers the quit instead of deferring it again.
    // The rest of the frame still runs.
    if (m.quitPending) Quit();

    // Behaviours added during Update get their Start next frame.
    std::vector<Live> active = m.Behaviours(*this, true);
    for (Live& l : active) {
        // Checked again for each entry because a behaviour earlier in the list may have destroyed
        // or hidden this one.
        if (!l.alive() || !l.b->node()->IsVisible()) continue;
        if (!l.b->started) {
            // Set before the call, so a Start that throws is not retried; Update still follows in
            // the same frame.
            l.b->started = true;
            Guarded("Start", [&] { l.b->Start(); });
            if (!l.alive() || !l.b->node()->IsVisible()) continue;
        }
        Guarded("Update", [&] { l.b->Update(); });
    }
    // Starts only after the whole Update pass, over the same list, so behaviours added meanwhile
    // wait for the next frame.
    for (Live& l : active)
        if (l.alive() && l.b->node()->IsVisible()) Guarded("LateUpdate", [&] { l.b->LateUpdate(); });

    // Tweens get scaled time, so at timeScale 0 they advance by zero.
    Tween::Advance(m.deltaTime);
    WebRequest::Poll();

    // Catches a Quit made by behaviours, tweens or web request callbacks in this frame.
    if (m.quitPending) Quit();
    if (window_) window_->Draw();
    if (reloadRequested_) {
        // Cleared before loading, so a ReloadScene called by the builder survives and takes effect
        // next frame.
        reloadRequested_ = false;
        LoadStartScene();
    }
    // One write for all the preferences this frame changed (a start-up sets a dozen).
    PlayerPrefs::Save();
    // A Quit made during Draw or by the scene builder comes too late for the check above;
    // quitPending carries it into the next frame.
    m.inFrame = false;
}

// Inside a frame the first call only sets quitPending, and RunFrame calls again to deliver.
// Outside a frame it delivers at once.
void Engine::Quit() {
    Impl& m = *impl_;
    if (m.inFrame && !m.quitPending) {
        m.quitPending = true;  // delivered once the frame's behaviours are done
        return;
    }
    m.quitPending = false;
    if (!m.quitDelivered) {
        // Set before the loop, so a handler that calls Quit cannot start a second round.
        m.quitDelivered = true;
        for (Live& l : m.Behaviours(*this, false))
            if (l.alive()) Guarded("OnApplicationQuit", [&] { l.b->OnApplicationQuit(); });
    }
    // Comes after the handlers, so preferences they change are written as well.
    PlayerPrefs::Save();
    quitRequested_ = true;
}

void Engine::Reset() {
    AssertMainThread("Engine::Reset");
    Impl& m = *impl_;
    // Backends first: a test's backend may already be gone, and dying sources must not call it.
    window_ = nullptr;
    audio_ = nullptr;
    // Testing for empty on each pass also removes roots that a dying node's destructor adds.
    while (!roots_.empty()) {
        std::unique_ptr<Node> dead = std::move(roots_.back());
        roots_.pop_back();
        dead.reset();
    }
    {
        // Emptied after the roots are gone, so anything their destructors posted is dropped too.
        std::scoped_lock lock(m.postLock);
        m.posted.clear();
    }
    sceneName_.clear();
    sceneBuilder_ = nullptr;
    quitRequested_ = false;
    backKeyThisFrame_ = false;
    reloadRequested_ = false;
    reachability_ = NetworkReachability::ViaLocalAreaNetwork;
    openedUrls_.clear();
    vibrateCount_ = 0;
    vibrateHook_ = nullptr;
    m.gameTime = 0;
    m.deltaTime = 0;
    m.unscaledDeltaTime = 0;
    m.timeScale = 1;
    m.frameCount = 0;
    m.start = std::chrono::steady_clock::now();
    m.wallOffset = 0;
    m.inFrame = false;
    m.quitPending = false;
    m.quitDelivered = false;
    m.sceneLoaded = false;
}

// ---------------------------------------------------------------- posts (any thread)

void Engine::PostBackKey() {
    std::scoped_lock lock(impl_->postLock);
    impl_->posted.push_back({PostKind::BackKey, false, {}});
}

void Engine::PostPause(bool paused) {
    std::scoped_lock lock(impl_->postLock);
    impl_->posted.push_back({PostKind::Pause, paused, {}});
}

void Engine::PostFocus(bool focused) {
    std::scoped_lock lock(impl_->postLock);
    impl_->posted.push_back({PostKind::Focus, focused, {}});
}

void Engine::PostQuit() {
    std::scoped_lock lock(impl_->postLock);
    impl_->posted.push_back({PostKind::Quit, false, {}});
}

// Queues even when called on the main thread, so fn never runs inside this call. An empty fn is
// ignored.
void Engine::RunOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::scoped_lock lock(impl_->postLock);
    impl_->posted.push_back({PostKind::Call, false, std::move(fn)});
}

// ---------------------------------------------------------------- clocks

std::int64_t Engine::UtcNowUnixSeconds() const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + impl_->wallOffset.load();
}

// Offsets add up: 3600 and then -600 leave the clock 3000 seconds ahead. The Time clocks are
// unaffected.
void Engine::AdvanceWallClock(std::int64_t seconds) {
    impl_->wallOffset += seconds;
}

// ---------------------------------------------------------------- device stand-ins

std::string Engine::DeviceUniqueIdentifier() const {
    Impl& m = *impl_;
    std::scoped_lock lock(m.deviceLock);
    if (!m.deviceId.empty() && m.deviceIdDir == dataDir_) return m.deviceId;
    std::string path = (std::filesystem::path(dataDir_) / "device_id").string();
    std::string id = engine_file::Read(path).value_or("");
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    // A missing or unreadable file gives an empty string, which fails here just like damaged
    // content, and a new id replaces it.
    if (!IsHexId(id)) {
        id = RandomHexId();
        std::string error;
        if (!engine_file::WriteAtomic(path, id + "\n", error))
            DebugLog::LogError("device id: " + error + "; the id lasts for this run only");
    }
    // Cached even when the write failed, so callers keep getting the same id while the folder
    // stays the same.
    m.deviceId = id;
    m.deviceIdDir = dataDir_;
    return id;
}

int Engine::GraphicsDeviceId() const {
    return kGraphicsDeviceId;
}

void Engine::OpenURL(const std::string& uri) {
    DebugLog::Log("open url: " + uri);
    openedUrls_.push_back(uri);
}

void Engine::Vibrate() {
    ++vibrateCount_;
    if (vibrateHook_) vibrateHook_();
}

void Engine::SetAssetsDir(std::string dir) {
    assetsDir_ = AbsoluteDir(dir);
}

void Engine::SetDataDir(std::string dir) {
    dataDir_ = AbsoluteDir(dir);
    PlayerPrefs::Open(dataDir_);
}

// ---------------------------------------------------------------- threads

void Engine::BindMainThread() {
    // The id is stored before the flag, so a thread that sees bound as true also sees the right
    // id.
    impl_->mainThread.store(std::this_thread::get_id());
    impl_->bound.store(true);
}

bool Engine::IsMainThread() const {
    // Before any binding, every thread counts as the main thread.
    return !impl_->bound.load() || impl_->mainThread.load() == std::this_thread::get_id();
}

void AssertMainThread(const char* what) {
#ifndef NDEBUG
    if (Engine::Ins().IsMainThread()) return;
    // The message goes out first because assert ends the process.
    std::string msg = std::string(what) + " called off the main thread: post a Callback instead";
    DebugLog::LogError(msg);
    std::fprintf(stderr, "%s\n", msg.c_str());
    assert(false && "main thread only: post a Callback instead");
#else
    (void)what;
#endif
}

// ---------------------------------------------------------------- Time

float Time::time() {
    // Float steps grow with the value: near 100000 seconds they are about 0.008, too coarse for
    // milliseconds.
    return static_cast<float>(Engine::Ins().impl_->gameTime);
}
double Time::timeAsDouble() {
    return Engine::Ins().impl_->gameTime;
}
float Time::deltaTime() {
    return Engine::Ins().impl_->deltaTime;
}
float Time::unscaledDeltaTime() {
    return Engine::Ins().impl_->unscaledDeltaTime;
}
// Ignores timeScale and moves on within a frame. It counts from the engine's construction or the
// last Reset.
float Time::realtimeSinceStartup() {
    auto d = std::chrono::steady_clock::now() - Engine::Ins().impl_->start;
    return std::chrono::duration<float>(d).count();
}
float Time::timeScale() {
    return Engine::Ins().impl_->timeScale;
}
// Negative values become 0. The new scale applies from the next RunFrame; the current deltaTime
// stays as computed.
void Time::SetTimeScale(float s) {
    Engine::Ins().impl_->timeScale = s < 0 ? 0 : s;
}
// Reads 1 during the first frame, since RunFrame counts before it calls anything in the scene.
std::int64_t Time::frameCount() {
    return Engine::Ins().impl_->frameCount;
}
