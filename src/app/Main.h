#pragma once
// The entry component of the start scene "Main": brings the client from launch to the main
// menu (loading overlay, network gate, version check, tables, controllers, build check,
// login, main screens, game-server connection), ticks APP once per frame, and handles pause,
// resume and quit. Reaches the subsystems only through StartupServices. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/APP.h"
#include "engine/Behaviour.h"

class Text;

class Main : public Behaviour {
  public:
    // A resume more than this long after the pause restarts the start-up.
    static constexpr std::int64_t kRestartAfterPauseSeconds = 90;

    // Scene settings (the build's [build] values).
    bool UseLocalAsset = false;
    bool isOfflineRun = true;
    int Version = 0;
    LanguageType Language = LanguageType::English;
    HttpServerAddress httpAddress = HttpServerAddress::tesk;

    Main();
    ~Main() override;

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Returns false when a subsystem it needs is missing (the start-up stops).
    bool Init();
    void ShowLoading();
    void CheckNetWork();
    // Shows `text` in the overlay's error label and a retry button that hides both and runs
    // `retry`. Logged instead when there is no overlay.
    void ShowLoadingError(const std::string& text, std::function<void()> retry);

    // The Main of the current scene, or null.
    static Main* Current();

    bool isOpenNetwork = true;
    Text* errot_Text = nullptr;
    std::int64_t departureTime = 0;

  private:
    void RunOffline();
    void OnVersionReady();
    void OnConfigReady();
    void OnLogin(const std::string& uid);
    // Wraps a continuation so it does nothing once this Main is gone (a restart came first).
    std::function<void()> Guard(void (Main::*step)());

    // Whether the overlay ShowLoading made is still there (StartGame destroys it), so its
    // labels may be touched.
    bool OverlayAlive() const;

    // Shows or hides the overlay's spinner and its "Loading..." line.
    void ShowWaiting(bool waiting);
    // The network gate's question, asked of the device about once a second.
    bool NetworkReachable();

    Node* overlay_ = nullptr;      // the overlay this Main made; APP.loadingGO while it lives
    Node* retryButton_ = nullptr;  // the overlay's "btn_retry", when it has one
    Node* spinner_ = nullptr;      // "img_wait"
    Node* effect_ = nullptr;       // "raw_effect", the turning sun beside it
    Node* waitText_ = nullptr;     // "txt_wait"
    std::optional<std::int64_t> lastNetworkCheck_;
    bool lastNetworkState_ = false;
    bool networkLogged_ = false;
};
