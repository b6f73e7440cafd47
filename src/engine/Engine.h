#pragma once
// The engine: scene, time, input events of the frame, lifecycle, and the frame itself.
// Main thread only, except where a member says otherwise.
//
// A frame (RunFrame) is: the window backend's PollEvents, sample time, deliver what was
// posted since the last frame in post order (back key, pause, focus, quit, RunOnMainThread
// actions), run Start/Update/LateUpdate of the behaviours on visible nodes, advance tweens,
// poll web requests, deliver a requested quit, let the backend draw, and last a requested
// ReloadScene. The scene has roots: the start scene's nodes and the persistent nodes
// (SingletonObject hosts, layer canvases), which survive ReloadScene. An exception escaping
// a behaviour or a posted action is logged and the frame goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

class IAudioBackend;
class IWindowBackend;

// Game time, frame delta and real time, sampled once per frame.
class Time {
  public:
    static float time();           // game time in seconds since start (scaled)
    static double timeAsDouble();  // the same without float rounding (long runs, ms clocks)
    static float deltaTime();      // game seconds of the last frame (scaled)
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();  // real seconds since start (read when asked)
    static float timeScale();
    static void SetTimeScale(float s);
    static std::int64_t frameCount();
};

enum class NetworkReachability : std::uint8_t {
    NotReachable = 0,
    ViaCarrierDataNetwork = 1,
    ViaLocalAreaNetwork = 2
};

class Engine {
  public:
    static Engine& Ins();

    // ---- scene
    // The start scene builder runs at start and at every ReloadScene, after the
    // non-persistent roots were destroyed. It adds roots with AddRoot.
    using SceneBuilder = std::function<void(Engine&)>;
    void SetStartScene(std::string name, SceneBuilder builder);
    const std::string& sceneName() const { return sceneName_; }
    void LoadStartScene();
    // Deferred to the end of the current frame, as a scene load is.
    void ReloadScene();
    // Main thread, or any thread for an engine-hosted singleton's node: then the root joins
    // the scene at the start of the next frame (the returned pointer is valid at once).
    Node* AddRoot(std::unique_ptr<Node> root);
    Node* AddRoot(std::string name);
    // Takes a root out of the scene and hands it over (null when `root` is not a root).
    std::unique_ptr<Node> DetachRoot(Node* root);
    // Whether the start scene has been built at least once.
    bool sceneLoaded() const;
    // Keeps the node (which must be a root) across scene reloads. Any thread, like AddRoot.
    void DontDestroyOnLoad(Node* root);
    std::size_t RootCount() const { return roots_.size(); }
    Node* Root(std::size_t i) const { return roots_[i].get(); }
    // First root named `name`, then a depth-first search of every root.
    Node* Find(std::string_view name) const;

    // ---- frame
    // Runs one frame with `dt` seconds of unscaled game time.
    void RunFrame(float dt);
    bool quitRequested() const { return quitRequested_; }
    // Ends the loop after the current frame, running OnApplicationQuit first.
    void Quit();
    // Forgets the scene (persistent roots included), queued events, clocks, quit state,
    // backends and device stand-in state; folders are kept. For tests, between cases.
    void Reset();

    // ---- input and lifecycle, queued and delivered at the start of the next frame
    // Any thread.
    void PostBackKey();
    void PostPause(bool paused);
    void PostFocus(bool focused);
    void PostQuit();
    // Whether the back key was pressed in this frame.
    bool BackKeyDown() const { return backKeyThisFrame_; }

    // Runs `fn` on the main thread at the start of the next frame (any thread).
    void RunOnMainThread(std::function<void()> fn);

    // ---- clocks the lifecycle logic reads
    // Current UTC time as Unix seconds plus a test offset (the control channel moves it).
    std::int64_t UtcNowUnixSeconds() const;
    void AdvanceWallClock(std::int64_t seconds);

    // ---- device services (stand-ins on the desktop)
    NetworkReachability internetReachability() const { return reachability_; }
    void SetInternetReachability(NetworkReachability r) { reachability_ = r; }
    // Stable id of this installation (a random id kept in the data folder) and a graphics id.
    std::string DeviceUniqueIdentifier() const;
    int GraphicsDeviceId() const;
    // Opens an external URI (app-store link): logged and remembered; the desktop has no store.
    void OpenURL(const std::string& uri);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // Counts the call and runs the device's rumble when a backend installed one.
    void Vibrate();
    void SetVibrateHook(std::function<void()> hook) { vibrateHook_ = std::move(hook); }
    int vibrateCount() const { return vibrateCount_; }

    // ---- folders
    // Folders are kept as absolute paths (so "file:///" + a path built on them is valid).
    void SetAssetsDir(std::string dir);
    const std::string& assetsDir() const { return assetsDir_; }
    // Writable per-application data folder (created on demand).
    // Also opens the preferences stored there.
    void SetDataDir(std::string dir);
    const std::string& dataDir() const { return dataDir_; }

    // ---- backends (not owned; may be null: headless without sound)
    void SetWindowBackend(IWindowBackend* w) { window_ = w; }
    IWindowBackend* window() const { return window_; }
    void SetAudioBackend(IAudioBackend* a) { audio_ = a; }
    IAudioBackend* audio() const { return audio_; }

    // Main-thread identity for AssertMainThread.
    void BindMainThread();
    bool IsMainThread() const;

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

  private:
    Engine();
    struct Impl;
    std::string sceneName_;
    SceneBuilder sceneBuilder_;
    std::vector<std::unique_ptr<Node>> roots_;
    bool quitRequested_ = false;
    bool backKeyThisFrame_ = false;
    bool reloadRequested_ = false;
    NetworkReachability reachability_ = NetworkReachability::ViaLocalAreaNetwork;
    std::vector<std::string> openedUrls_;
    int vibrateCount_ = 0;
    std::function<void()> vibrateHook_;
    std::string assetsDir_ = "assets";
    std::string dataDir_ = ".";
    IWindowBackend* window_ = nullptr;
    IAudioBackend* audio_ = nullptr;
    std::unique_ptr<Impl> impl_;
    friend class Time;
};

// Debug builds: asserts that the caller is on the main thread.
void AssertMainThread(const char* what);
