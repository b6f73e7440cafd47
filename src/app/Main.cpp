/*
 * Drives the start-up as a chain of steps reached through StartupServices hooks. Start runs Init,
 * then the offline path or the network gate; behind the gate, callbacks lead through version
 * check, configuration, controller registration and build comparison to login, and OnLogin starts
 * the game. Where a step needs a hook that is not set, the step is reported and the chain stops
 * there. Callbacks into this component carry its life token, since they can arrive after the scene
 * is gone. APP's loadingGO doubles as the sign that the cached overlay pointers may still be used.
 */
#include "app/Main.h"

#include <charconv>

#include "app/AppViews.h"
#include "app/AudioController.h"
#include "app/EventMgrHelper.h"
#include "app/Logger.h"
#include "app/PlayerPrefsManager.h"
#include "app/PostToMain.h"
#include "app/StartupServices.h"
#include "app/TimerManager.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ResourceLoader.h"

namespace {

Main* gCurrent = nullptr;  // main thread only

// The start-up's own texts.
constexpr std::int32_t kTextNoNetwork = 455;
constexpr std::int32_t kTextRetry = 459;
constexpr std::int32_t kTextQuit = 460;

void Log(const std::string& text) {
    APP::SendLog(text, APP::LogType::Log);
}

// Whether a hook is there; reports the missing step once.
template <class F>
bool Have(const F& hook, const char* step) {
    if (hook) return true;
    StartupServices::ReportMissing(step);
    return false;
}

// gameVersion as a decimal integer (blanks around and a sign allowed), or nothing.
std::optional<std::int64_t> ParseBuildNumber(const std::string& text) {
    const auto b = text.find_first_not_of(" \t\r\n");
    const auto e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    std::string_view t(text.data() + b, e - b + 1);
    // std::from_chars accepts a minus sign but not a plus, so the plus is removed by hand.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be one number: "12" gives 12, while "1.2" stops at the dot and gives
    // nothing. A value too large for 64 bits gives nothing too.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

Main* Main::Current() {
    return gCurrent;
}

Main::Main() {
    APP::Ins().isPlaying = true;
    gCurrent = this;
    // The hook looks up the current Main when it is called instead of capturing this one, so it
    // can outlive the scene. With no Main, the text goes to the debug log and the retry is
    // dropped.
    StartupServices::Ins().showLoadingError = [](const std::string& text, std::function<void()> retry) {
        if (Main* m = Main::Current())
            m->ShowLoadingError(text, std::move(retry));
        else
            DebugLog::LogError(text);
    };
}

Main::~Main() {
    // Another Main may have taken over as the current one by now; its pointer must stay.
    if (gCurrent == this) gCurrent = nullptr;
    // The overlay lives under this scene's "Demo" node and goes with it.
    APP::Ins().loadingGO = nullptr;
}

// Wraps a step without arguments as a callback. The token is tested before the component is
// touched, so a late answer to a destroyed Main does nothing.
std::function<void()> Main::Guard(void (Main::*step)()) {
    return [this, alive = lifeToken(), step] {
        if (!alive.expired()) (this->*step)();
    };
}

void Main::Start() {
    StartupServices& s = StartupServices::Ins();
    if (s.analyticsEvent) s.analyticsEvent("Enter");
    if (!Init()) return;
    if (!isOfflineRun)
        CheckNetWork();
    else
        RunOffline();
}

// Goes from configuration straight to the controllers and the game; this path has no build
// comparison, login or connect step.
void Main::RunOffline() {
    StartupServices& s = StartupServices::Ins();
    if (!Have(s.configInit, "configInit")) return;
    s.configInit([alive = lifeToken()] {
        if (alive.expired()) return;
        StartupServices& services = StartupServices::Ins();
        if (!Have(services.registerAllController, "registerAllController")) return;
        services.registerAllController();
        APP::Ins().StartGame();
    });
}

// Prepares what both start-up paths share. A missing hook returns false on the spot, leaving the
// later steps undone, and Start then goes no further. The run's settings are copied into APP
// before the first hook is called, so hooks can read them there.
bool Main::Init() {
    StartupServices& s = StartupServices::Ins();
    APP& app = APP::Ins();
    ShowLoading();
    AudioController::Ins().PlayBgm();
    app.Language = Language;
    app.httpAddress = httpAddress;
    app.isOfflineRun = isOfflineRun;
    if (!Have(s.setUseLocalConfig, "setUseLocalConfig")) return false;
    s.setUseLocalConfig(UseLocalAsset);
    if (!Have(s.viewManagerInit, "viewManagerInit")) return false;
    s.viewManagerInit();
    EventMgrHelper::Ins().Init();
    TimerManager::Ins().Init();
    if (!Have(s.registerGameController, "registerGameController")) return false;
    s.registerGameController();
    Log("InitGame:" + PlayerPrefsManager::Device());
    return true;
}

void Main::ShowLoading() {
    APP& app = APP::Ins();
    Node* demo = Engine::Ins().Find("Demo");
    std::unique_ptr<Node> overlay = ResourceLoader::Ins().Instantiate("UI/MainUI/UILoadingView");
    // Without the overlay the start-up still goes on: overlay_ stays unset, and errors go to the
    // debug log instead.
    if (!demo || !overlay) {
        DebugLog::LogError(demo ? "ShowLoading: no template UI/MainUI/UILoadingView"
                                : "ShowLoading: no node Demo");
        return;
    }
    // The "Demo" node owns the overlay from here; the pointers kept below are borrowed.
    Node* n = demo->AddChild(std::move(overlay));
    n->StretchToParent();
    errot_Text = ObjUtils::FindChild<Text>(n, "txt_error");
    retryButton_ = ObjUtils::FindChild(n, "btn_retry");
    spinner_ = ObjUtils::FindChild(n, "img_wait");
    effect_ = ObjUtils::FindChild(n, "raw_effect");
    waitText_ = ObjUtils::FindChild(n, "txt_wait");
    overlay_ = n;
    app.loadingGO = n;
}

// Compares addresses without following either pointer, so it can be asked after the overlay is
// destroyed. It relies on loadingGO being cleared or replaced when that happens.
bool Main::OverlayAlive() const {
    return overlay_ && APP::Ins().loadingGO == overlay_;
}

void Main::ShowWaiting(bool waiting) {
    // Nothing spins beside a failure: the start-up is not waiting on anything then.
    if (!OverlayAlive()) return;
    if (spinner_) spinner_->SetActive(waiting);
    if (effect_) effect_->SetActive(waiting);
    if (waitText_) waitText_->SetActive(waiting);
}

void Main::ShowLoadingError(const std::string& text, std::function<void()> retry) {
    if (!errot_Text || !OverlayAlive()) {
        DebugLog::LogError(text);
        return;
    }
    errot_Text->text = text;
    errot_Text->node()->SetActive(true);
    ShowWaiting(false);
    Button* button = retryButton_ ? retryButton_->Get<Button>() : nullptr;
    if (!button) return;
    retryButton_->SetActive(true);
    // Retry where fetching again can help; where it cannot, the way on is to leave.
    const bool canRetry = static_cast<bool>(retry);
    if (Text* label = ObjUtils::FindChild<Text>(retryButton_, "txt_retry_label"))
        label->text =
            canRetry ? StartupServices::Text(kTextRetry, "Retry") : StartupServices::Text(kTextQuit, "Quit");
    // Without this, a second error would leave the first one's retry on the button, and one press
    // would run both.
    button->RemoveAllListeners();
    button->AddListener([this, alive = lifeToken(), retry = std::move(retry)] {
        if (alive.expired()) return;
        // An empty retry means the button was labelled as the way to quit.
        if (!retry) {
            APP::Ins().ExitGame();
            return;
        }
        errot_Text->node()->SetActive(false);
        retryButton_->SetActive(false);
        ShowWaiting(true);
        // Runs last, because a step that fails at once shows its error again, and hiding the text
        // afterwards would lose it.
        retry();
    });
}

bool Main::NetworkReachable() {
    StartupServices& s = StartupServices::Ins();
    if (!s.networkReachable) return Engine::Ins().internetReachability() != NetworkReachability::NotReachable;
    // The gate runs every frame while it waits: look at the interfaces about once a second.
    const std::int64_t now = Engine::Ins().UtcNowUnixSeconds();
    // The empty optional forces a look on the first call. Testing for a different second, not a
    // later one, keeps the checks going when the clock is set back.
    if (!lastNetworkCheck_ || now != *lastNetworkCheck_) {
        lastNetworkCheck_ = now;
        lastNetworkState_ = s.networkReachable();
    }
    return lastNetworkState_;
}

// Acts as a gate: Start asks once, and Update asks again each frame while isOpenNetwork is false.
// Passing it hands control to the version check.
void Main::CheckNetWork() {
    const std::string device = PlayerPrefsManager::Device();
    if (NetworkReachable()) {
        // networkLogged_ makes the first success get logged even if isOpenNetwork was already
        // true.
        if (!isOpenNetwork || !networkLogged_) Log("Networked :" + device);
        networkLogged_ = true;
        // Stops Update from asking again, so the version check is not started anew on the next
        // frame.
        isOpenNetwork = true;
        if (errot_Text && OverlayAlive() && errot_Text->node()->activeSelf()) {
            errot_Text->node()->SetActive(false);
            ShowWaiting(true);
        }
        StartupServices& s = StartupServices::Ins();
        if (!Have(s.versionCheck, "versionCheck")) return;
        s.versionCheck(Guard(&Main::OnVersionReady));
    } else {
        if (isOpenNetwork) Log("Not connected :" + device);  // once per outage, not every frame
        isOpenNetwork = false;
        // Skipped while an error text is showing, so the message is set once per outage and does
        // not replace another error.
        if (errot_Text && OverlayAlive() && !errot_Text->node()->activeSelf()) {
            // Nothing to retry: the gate goes on by itself when the network is back.
            errot_Text->text = StartupServices::Text(kTextNoNetwork, errot_Text->text);
            errot_Text->node()->SetActive(true);
            ShowWaiting(false);
        }
    }
}

void Main::OnVersionReady() {
    Logger::LogUI("updatemanager");
    StartupServices& s = StartupServices::Ins();
    if (!Have(s.configInit, "configInit")) return;
    s.configInit(Guard(&Main::OnConfigReady));
}

// Registers the controllers, then compares this build with the server's. With Version 12, a server
// value of 12 or less leads to login and 13 to the update prompt.
void Main::OnConfigReady() {
    StartupServices& s = StartupServices::Ins();
    const std::string device = PlayerPrefsManager::Device();
    Logger::LogUI("configInit");
    Log("InitConfig complete:" + device);
    if (!Have(s.registerAllController, "registerAllController")) return;
    s.registerAllController();
    Log("RegisterAllController complete:" + device);
    Logger::LogUI("controllerRegister ");
    if (!Have(s.serverGameVersion, "serverGameVersion")) return;
    const std::optional<std::string> text = s.serverGameVersion();
    const std::optional<std::int64_t> server = text ? ParseBuildNumber(*text) : std::nullopt;
    if (!server) {
        // Nothing to compare with: the start-up cannot decide and stops here.
        DebugLog::LogError("startup: server gameVersion \"" + text.value_or("") + "\" is not a build number");
        return;
    }
    if (Version >= *server) {
        Log("No need to update :" + device);
        if (!Have(s.login, "login")) return;
        // Guard fits steps without arguments, so the token is tested by hand here to pass the uid
        // on.
        s.login([this, alive = lifeToken()](const std::string& uid) {
            if (!alive.expired()) OnLogin(uid);
        });
        return;
    }
    Log("need to be update :" + device);
    // The device text is captured by value because the prompt's buttons are pressed after this
    // method has returned. Both choices end in ExitGame, so an outdated build does not go on to
    // login.
    auto onConfirm = [device] {
        APP::Ins().openAPPinMarket();
        StartupServices& services = StartupServices::Ins();
        if (services.analyticsEvent) services.analyticsEvent("UpdateVersion");
        Log("Go to update:" + device);
        APP::Ins().ExitGame();
    };
    auto onCancel = [device] {
        StartupServices& services = StartupServices::Ins();
        if (services.analyticsEvent) services.analyticsEvent("CancelVersion");
        Log("Not updated:" + device);
        APP::Ins().ExitGame();
    };
    PostToMain([onConfirm, onCancel] {
        StartupServices& services = StartupServices::Ins();
        // The overlay is looked up when the posted work runs, not captured: if the scene has gone
        // by then, ~Main has cleared the pointer.
        if (Node* overlay = APP::Ins().loadingGO) overlay->SetActive(false);
        if (!Have(services.openView, "openView") || !Have(services.openUpdatePrompt, "openUpdatePrompt"))
            return;
        services.openView(AppViews::kBackGround, {});
        services.openUpdatePrompt(onConfirm, onCancel);
    });
}

// Unlike the earlier steps, a missing hook here is reported without stopping: the game starts even
// without the player inquiry or the connection. StartGame is called before connect.
void Main::OnLogin(const std::string& uid) {
    StartupServices& s = StartupServices::Ins();
    Log("Login success :" + uid);
    Logger::LogUI("PlayerManager.Ins.FackBookInit ");
    if (s.playerInquire)
        s.playerInquire();
    else
        StartupServices::ReportMissing("playerInquire");
    APP::Ins().StartGame();
    if (s.connect)
        s.connect();
    else
        StartupServices::ReportMissing("connect");
}

void Main::Update() {
    APP::Ins().Update();
    if (!isOpenNetwork) CheckNetWork();
}

// Measures an absence by UTC seconds, so time spent suspended counts as well. An absence of
// exactly kRestartAfterPauseSeconds does not restart; one second more does.
void Main::OnApplicationPause(bool paused) {
    const std::int64_t now = Engine::Ins().UtcNowUnixSeconds();
    if (paused) {
        departureTime = now;
        Logger::LogUI("OnAppPause:True   time:" + std::to_string(departureTime));
        return;
    }
    // Zero means no pause has been noted yet, so there is nothing to measure from.
    if (departureTime == 0) return;
    const std::int64_t interval = now - departureTime;
    Logger::LogUI("OnAppPause:False   time:" + std::to_string(now));
    Logger::LogUI("interval:" + std::to_string(interval));
    if (interval > kRestartAfterPauseSeconds) APP::Ins().Restart();
}

// Clears isPlaying before calling close, so code run by that hook already sees the game as ended.
void Main::OnApplicationQuit() {
    APP::Ins().isPlaying = false;
    StartupServices& s = StartupServices::Ins();
    if (s.close) s.close();
}
