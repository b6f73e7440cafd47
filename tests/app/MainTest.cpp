#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/AppViews.h"
#include "app/ClientRunner.h"
#include "app/EventMgrHelper.h"
#include "app/Main.h"
#include "engine/Ui.h"
#include "support/LogCapture.h"
#include "ui/framework/ObjUtils.h"

namespace {

// Runs Callback actions, as the game controller does.
class CallbackRunner : public EventHandler {
  public:
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        // The event is not checked because this runner is registered for Callback alone; a payload
        // of another type gives null and is skipped.
        if (auto* fn = std::any_cast<std::function<void()>>(&le->Object0)) (*fn)();
    }
};

// Stand-ins for the subsystems behind the start-up hooks; each call is noted in `calls`.
class MainTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The state is reset by hand because one test calls SetUp several times on the same
        // fixture object, where member initialisers do not run again.
        calls.clear();
        registered = false;
        promptOpen = false;
        sceneBuilds = 0;
        versionDone = nullptr;
        StartupServices& s = StartupServices::Ins();
        s.analyticsEvent = [this](const std::string& n) { calls.push_back("analytics " + n); };
        s.setUseLocalConfig = [this](bool v) { calls.push_back(std::string("useLocal ") + (v ? "1" : "0")); };
        s.viewManagerInit = [this] { calls.push_back("viewManagerInit"); };
        s.registerGameController = [this] {
            calls.push_back("registerGameController");
            // A restart calls this hook again. The flag keeps the runner from being registered
            // twice, which would run each callback twice.
            if (!registered) EventMgrHelper::Ins().RegisterEventHandler(EventDef::Callback, &runner);
            registered = true;
        };
        s.versionCheck = [this](StartupServices::Done done) {
            calls.push_back("versionCheck");
            // Kept, not called: start-up stands still here until the test calls versionDone.
            versionDone = std::move(done);
        };
        s.configInit = [this](StartupServices::Done done) {
            calls.push_back("configInit");
            // Completes inside the call, as login does below, so everything after the version
            // check happens before versionDone returns.
            done();
        };
        s.registerAllController = [this] { calls.push_back("registerAllController"); };
        s.serverGameVersion = [this] { return serverVersion; };
        s.googleId = [] { return std::string("com.example.quiz"); };
        s.login = [this](std::function<void(const std::string&)> done) {
            calls.push_back("login");
            done("4242");
        };
        s.playerInquire = [this] { calls.push_back("playerInquire"); };
        s.connect = [this] { calls.push_back("connect"); };
        s.close = [this] { calls.push_back("close"); };
        s.openView = [this](int v, std::vector<std::any> params) {
            // Only the presence of parameters is noted, not their content.
            calls.push_back("open " + std::to_string(v) + (params.empty() ? "" : " +params"));
            if (v == AppViews::kCommonPrompt) promptOpen = true;
            return true;
        };
        s.closeAll = [this] { calls.push_back("closeAll"); };
        s.isShow = [this](int v) { return v == AppViews::kCommonPrompt && promptOpen; };
        s.topInfoParams = [] { return std::vector<std::any>{0}; };
        s.openQuitPrompt = [this] {
            calls.push_back("quitPrompt");
            promptOpen = true;
        };
        s.openUpdatePrompt = [this](StartupServices::Done ok, StartupServices::Done cancel) {
            calls.push_back("updatePrompt");
            updateConfirm = std::move(ok);
            updateCancel = std::move(cancel);
        };
        s.isLogInfo = [this] { return logInfo; };
        s.remoteLog = [this](const std::string& path, const std::string& text) {
            remote.push_back(path + " " + text);
        };
        // Build 3 matches the default server version "3", so a test that changes neither takes the
        // up-to-date path.
        settings.mode = RunMode::Online;
        settings.version = 3;
    }

    void StartScene() {
        // The builder runs on each load of the start scene, restarts included, so sceneBuilds
        // counts the loads. It reads `settings` at that moment, so changes must be made before the
        // load.
        Engine::Ins().SetStartScene("Main", [this](Engine& e) {
            ++sceneBuilds;
            ClientRunner::BuildStartScene(e, settings);
        });
        Engine::Ins().LoadStartScene();
    }
    void Frames(int n) {
        // A frame is a sixtieth of a second. Tests that need longer spans move the wall clock
        // separately, with AdvanceWallClock.
        for (int i = 0; i < n; ++i) Engine::Ins().RunFrame(1.0f / 60);
    }
    // Compares the whole string: "open 1002" does not count a call noted as "open 1002 +params".
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }
    std::vector<std::string> CallsFrom(const std::string& first) const {
        // Gives an empty list when the call was not made. The list runs to the very end, so
        // comparing it also proves that nothing followed.
        auto it = std::find(calls.begin(), calls.end(), first);
        return {it, calls.end()};
    }

    Settings settings;
    std::vector<std::string> calls;
    std::vector<std::string> remote;
    std::optional<std::string> serverVersion = "3";
    // Has three states that SendLog tells apart: not known yet, off and on.
    std::optional<bool> logInfo;
    StartupServices::Done versionDone, updateConfirm, updateCancel;
    CallbackRunner runner;
    bool registered = false;
    bool promptOpen = false;
    int sceneBuilds = 0;
};

TEST_F(MainTest, OnlineStartUpRunsEveryStepInOrder) {
    StartScene();
    Frames(1);
    // Calling an empty std::function throws, so the test stops here if the version check was not
    // reached.
    ASSERT_TRUE(versionDone);
    EXPECT_EQ(calls, (std::vector<std::string>{"analytics Enter", "useLocal 0", "viewManagerInit",
                                               "registerGameController", "versionCheck"}));
    ASSERT_NE(APP::Ins().loadingGO, nullptr);
    EXPECT_EQ(APP::Ins().loadingGO->parent()->name(), "Demo");
    EXPECT_TRUE(APP::Ins().isPlaying);
    // From here on the list holds only what the completion sets off.
    calls.clear();
    versionDone();  // equal build numbers count as up to date
    EXPECT_EQ(calls, (std::vector<std::string>{"configInit", "registerAllController", "login",
                                               "playerInquire", "closeAll", "open 1017", "open 1001",
                                               "open 1002 +params", "connect"}));
    EXPECT_EQ(APP::Ins().loadingGO, nullptr);  // StartGame destroyed the overlay
    // Only the presence of these lines is checked, not their order. The leading line break ties
    // each one to the start of a line.
    const std::string screen = Logger::Text();
    for (const char* line :
         {"\nupdatemanager", "\nconfigInit", "\ncontrollerRegister ", "\nPlayerManager.Ins.FackBookInit "})
        EXPECT_NE(screen.find(line), std::string::npos) << line;
}

TEST_F(MainTest, NewerServerBuildEndsInTheUpdatePrompt) {
    serverVersion = "4";
    StartScene();
    Frames(1);
    versionDone();
    EXPECT_EQ(Count("login"), 0);
    EXPECT_EQ(Count("updatePrompt"), 0);  // shown through a Callback, in the next dispatch
    Frames(1);
    // Nothing comes after the prompt, so neither login nor the main screens are reached. The
    // overlay is hidden but still exists, whereas a normal start destroys it.
    EXPECT_EQ(CallsFrom("open 1017"), (std::vector<std::string>{"open 1017", "updatePrompt"}));
    ASSERT_NE(APP::Ins().loadingGO, nullptr);
    EXPECT_FALSE(APP::Ins().loadingGO->activeSelf());
    updateConfirm();
    EXPECT_EQ(Count("analytics UpdateVersion"), 1);
    ASSERT_FALSE(Engine::Ins().openedUrls().empty());
    EXPECT_EQ(Engine::Ins().openedUrls().back(), "market://details?id=com.example.quiz");
    EXPECT_EQ(APP::Ins().googlePlayID, "com.example.quiz");
    Frames(1);
    EXPECT_TRUE(Engine::Ins().quitRequested());
}

TEST_F(MainTest, BuildNumberThatIsNotANumberStopsTheStartUp) {
    // The whole text has to be a number. A parser that stopped at the first letter would read 3,
    // take the build as up to date and log in.
    serverVersion = "3a";
    LogCapture log;
    StartScene();
    Frames(1);
    versionDone();
    // Enough frames for a prompt queued as a Callback to have appeared, so its absence means
    // something.
    Frames(2);
    EXPECT_EQ(Count("login"), 0);
    EXPECT_EQ(Count("updatePrompt"), 0);
    EXPECT_TRUE(log.Has("is not a build number"));
}

TEST_F(MainTest, NetworkGateRetriesEveryFrameUntilReachable) {
    Engine::Ins().SetInternetReachability(NetworkReachability::NotReachable);
    StartScene();
    // Several frames without a network must leave start-up waiting at the gate, with the error
    // text on show.
    Frames(3);
    EXPECT_EQ(Count("versionCheck"), 0);
    Text* error = ObjUtils::FindChild<Text>(APP::Ins().loadingGO, "txt_error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->node()->activeSelf());
    Engine::Ins().SetInternetReachability(NetworkReachability::ViaCarrierDataNetwork);
    // Three frames with a network still give exactly one version check, so the gate stops polling
    // once it is passed. Carrier data is as good as any other connection.
    Frames(3);
    EXPECT_EQ(Count("versionCheck"), 1);
    EXPECT_FALSE(error->node()->activeSelf());
}

TEST_F(MainTest, NoNetworkIsToldInThePlayersLanguageWithoutASpinner) {
    bool reachable = false;
    int probes = 0;
    // Counts how often the device is asked. Asking on each of the five frames would give 5, where
    // the limit below is 2.
    StartupServices::Ins().networkReachable = [&] {
        ++probes;
        return reachable;
    };
    // Returns the id as text, so the checks can tell which message was chosen without loading any
    // table.
    StartupServices::Ins().startupText = [](std::int32_t id, const std::string&) {
        return "text " + std::to_string(id);
    };
    StartScene();
    Frames(5);
    EXPECT_EQ(Count("versionCheck"), 0);
    EXPECT_LE(probes, 2) << "the device is asked about once a second, not every frame";
    Node* overlay = APP::Ins().loadingGO;
    Text* error = ObjUtils::FindChild<Text>(overlay, "txt_error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->node()->IsVisible());
    EXPECT_EQ(error->text, "text 455");
    EXPECT_FALSE(ObjUtils::FindChild(overlay, "img_wait")->activeSelf());
    EXPECT_FALSE(ObjUtils::FindChild(overlay, "btn_retry")->activeSelf())
        << "nothing to retry: it goes on by itself";
    reachable = true;
    // Frames alone cover only a fraction of a second. Moving the clock past the one-second
    // interval makes the next frame ask again.
    Engine::Ins().AdvanceWallClock(2);
    Frames(2);
    EXPECT_EQ(Count("versionCheck"), 1);
    EXPECT_FALSE(error->node()->activeSelf());
    EXPECT_TRUE(ObjUtils::FindChild(overlay, "img_wait")->activeSelf());
}

TEST_F(MainTest, AFailureRetryCannotMendOffersToQuit) {
    StartupServices::Ins().startupText = [](std::int32_t id, const std::string&) {
        return "text " + std::to_string(id);
    };
    StartScene();
    Frames(1);
    // Without a retry action there is nothing to repeat, so the same button gets another label and
    // a click on it asks the engine to quit.
    StartupServices::Ins().showLoadingError("read-only", nullptr);
    Node* overlay = APP::Ins().loadingGO;
    Button* button = ObjUtils::FindChild<Button>(overlay, "btn_retry");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ObjUtils::FindChild<Text>(button->node(), "txt_retry_label")->text, "text 460");
    EXPECT_FALSE(ObjUtils::FindChild(overlay, "img_wait")->activeSelf());
    EXPECT_TRUE(button->Click());
    Frames(1);
    EXPECT_TRUE(Engine::Ins().quitRequested());
}

TEST_F(MainTest, OfflineLoadsTablesAndOpensMainScreensOnly) {
    settings.mode = RunMode::Offline;
    StartScene();
    // One frame is enough: with no version check to wait for, start-up runs to the main screens by
    // itself.
    Frames(1);
    EXPECT_EQ(Count("versionCheck"), 0);
    EXPECT_EQ(Count("login"), 0);
    EXPECT_EQ(Count("connect"), 0);
    // Compared with an online start, login, the player inquiry and the connection are missing from
    // this list.
    EXPECT_EQ(CallsFrom("configInit"),
              (std::vector<std::string>{"configInit", "registerAllController", "closeAll", "open 1017",
                                        "open 1001", "open 1002 +params"}));
    EXPECT_TRUE(APP::Ins().isOfflineRun);
}

TEST_F(MainTest, MissingSubsystemStopsTheStartUp) {
    // An empty hook stands for a subsystem that is not there. Start-up must stop at that step and
    // not skip it, or later steps would run without it.
    StartupServices::Ins().viewManagerInit = nullptr;
    StartScene();
    Frames(3);
    EXPECT_EQ(Count("registerGameController"), 0);
    EXPECT_EQ(Count("versionCheck"), 0);
}

TEST(StartupServicesReport, MissingStepIsLoggedOncePerProcess) {
    // Once per process: each repetition of this test (--gtest_repeat) probes a step of its own.
    static int runs = 0;
    const std::string step = "probe-step-" + std::to_string(++runs);
    LogCapture log;
    StartupServices::ReportMissing(step);
    // The second report of the same step must add no line, so the count below stays at 1.
    StartupServices::ReportMissing(step);
    EXPECT_EQ(log.Count("startup: " + step + " not available yet"), 1);
}

TEST_F(MainTest, ResumeRestartsOnlyAfterMoreThanNinetySeconds) {
    const struct {
        std::int64_t away;
        bool restarts;
    } cases[] = {{90, false}, {91, true}};
    for (const auto& c : cases) {
        // Each case needs a fresh app, so the fixture is set up and torn down by hand inside the
        // calls the framework makes itself. Both methods must therefore stand being run twice in a
        // row.
        SetUp();
        StartScene();
        Frames(1);
        const int builds = sceneBuilds;
        Engine::Ins().PostPause(true);
        // The pause has to be handled before the clock moves, or the time away would be measured
        // from the wrong moment.
        Frames(1);
        Engine::Ins().AdvanceWallClock(c.away);
        Engine::Ins().PostPause(false);
        Frames(2);
        // The limit is exclusive: 90 seconds away carries on, 91 builds the scene again.
        EXPECT_EQ(sceneBuilds > builds, c.restarts) << c.away;
        EXPECT_NE(Logger::Text().find("\ninterval:" + std::to_string(c.away)), std::string::npos) << c.away;
        EXPECT_NE(Logger::Text().find("OnAppPause:True   time:"), std::string::npos);
        TearDown();
    }
}

TEST_F(MainTest, ResumeWithoutAPauseDoesNothing) {
    StartScene();
    Frames(1);
    // Far beyond the 90 seconds, so only the missing pause can explain why nothing restarts.
    Engine::Ins().AdvanceWallClock(1000);
    Engine::Ins().PostPause(false);
    Frames(2);
    EXPECT_EQ(sceneBuilds, 1);
    EXPECT_EQ(Logger::Text().find("OnAppPause"), std::string::npos);
}

TEST_F(MainTest, RestartRunsTheStartUpAgainAndReopensMainScreens) {
    StartScene();
    Frames(1);
    versionDone();
    EXPECT_EQ(Count("open 1001"), 1);
    APP::Ins().Restart();
    // Gives the restart time to load the scene again and reach the version check, where it waits
    // like the first run.
    Frames(2);
    EXPECT_EQ(sceneBuilds, 2);
    ASSERT_TRUE(versionDone);
    versionDone();
    EXPECT_EQ(Count("open 1001"), 2);
    // Both runs close the open views before they open the main screens, so the count is one for
    // each run.
    EXPECT_EQ(Count("closeAll"), 2);
}

TEST_F(MainTest, BackKeyOpensTheQuitPromptUnlessItIsShowing) {
    StartScene();
    Frames(1);
    Engine::Ins().PostBackKey();
    // The key is only posted, and the app handles it during the next frame.
    Frames(1);
    EXPECT_EQ(Count("quitPrompt"), 1);
    Engine::Ins().PostBackKey();  // prompt now showing
    Frames(1);
    EXPECT_EQ(Count("quitPrompt"), 1);
    // One more frame shows that the ignored key press was not kept for later.
    Frames(1);
    EXPECT_EQ(Count("quitPrompt"), 1);
}

TEST_F(MainTest, QuitStopsPlayingAndClosesTheConnection) {
    StartScene();
    Frames(1);
    // Posted like the back key, so the effects can be checked only after a frame.
    Engine::Ins().PostQuit();
    Frames(1);
    EXPECT_FALSE(APP::Ins().isPlaying);
    EXPECT_EQ(Count("close"), 1);
}

TEST_F(MainTest, FirstLoadingWordIsInTheSettingsLanguageBeforeAnyTable) {
    const struct {
        const char* language;
        const char* word;
    } cases[] = {{"English", "Loading..."},
                 {"Chinese", "\xE5\x8A\xA0\xE8\xBD\xBD\xE4\xB8\xAD..."},
                 {"Japan", "\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF\xE4\xB8\xAD..."},
                 {"korea", "\xEB\xA1\x9C\xEB\x94\xA9 \xEC\xA4\x91..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the scene is built. The version check is left unanswered in each case, so
        // configInit has not run and the word cannot come from a table.
        settings.language = c.language;
        StartScene();
        Frames(1);
        ASSERT_NE(APP::Ins().loadingGO, nullptr);
        Text* wait = ObjUtils::FindChild<Text>(APP::Ins().loadingGO, "txt_wait");
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->text, c.word);
    }
}

TEST_F(MainTest, LoadingErrorShowsTextAndRetry) {
    StartScene();
    Frames(1);
    int retries = 0;
    // A retry action is given here, so the button offers a retry and not the way out.
    StartupServices::Ins().showLoadingError("Tables unavailable", [&] { ++retries; });
    Node* overlay = APP::Ins().loadingGO;
    ASSERT_NE(overlay, nullptr);
    Text* error = ObjUtils::FindChild<Text>(overlay, "txt_error");
    Button* retry = ObjUtils::FindChild<Button>(overlay, "btn_retry");
    ASSERT_NE(error, nullptr);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(error->text, "Tables unavailable");
    EXPECT_TRUE(error->node()->IsVisible());
    EXPECT_FALSE(ObjUtils::FindChild(overlay, "img_wait")->activeSelf()) << "no spinner beside a failure";
    EXPECT_FALSE(ObjUtils::FindChild(overlay, "raw_effect")->activeSelf());
    // One click has two effects: it runs the action once and puts the overlay back to waiting,
    // with error and button hidden and the spinner shown again.
    EXPECT_TRUE(retry->Click());
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(error->node()->activeSelf());
    EXPECT_FALSE(retry->node()->activeSelf());
    EXPECT_TRUE(ObjUtils::FindChild(overlay, "img_wait")->activeSelf());
}

TEST_F(MainTest, LoadingErrorAfterTheOverlayIsGoneIsOnlyLogged) {
    StartScene();
    Frames(1);
    versionDone();  // StartGame destroys the overlay
    ASSERT_EQ(APP::Ins().loadingGO, nullptr);
    LogCapture log;
    // With loadingGO null there is nowhere to show the text, so the call must neither use the
    // overlay nor lose the message.
    StartupServices::Ins().showLoadingError("late failure", [] {});
    EXPECT_TRUE(log.Has("late failure"));
}

TEST_F(MainTest, SendLogGatesAndPaths) {
    // While the setting is unknown, everything is dropped. Off lets only type 1 through, on lets
    // every type here through, and a type without a path of its own, such as 7, goes to the plain
    // upload path.
    const struct {
        std::optional<bool> logInfo;
        int type;
        const char* want;  // nullptr: dropped
    } cases[] = {
        {std::nullopt, 0, nullptr},
        {std::nullopt, 1, nullptr},
        {false, 0, nullptr},
        {false, 1, "/log/upload/error line"},
        {true, 0, "/log/upload/info line"},
        {true, 1, "/log/upload/error line"},
        {true, 7, "/log/upload line"},
    };
    // No scene is started in this test, so it prepares the bus and registers the runner itself,
    // which start-up would otherwise do through its hook.
    EventMgrHelper::Ins().Init();
    EventMgrHelper::Ins().RegisterEventHandler(EventDef::Callback, &runner);
    for (const auto& c : cases) {
        // Emptied for each case, so a line posted by the case before cannot satisfy or spoil this
        // one.
        remote.clear();
        logInfo = c.logInfo;
        APP::SendLog("line", c.type);
        EXPECT_TRUE(remote.empty());  // posted on the main thread, at the next dispatch
        EventMgrHelper::Ins().Dispatch();
        if (c.want) {
            EXPECT_EQ(remote, (std::vector<std::string>{c.want})) << c.type;
        } else {
            EXPECT_TRUE(remote.empty()) << c.type;
        }
    }
    // The runner belongs to the fixture and dies with it, while the bus lives on and would keep a
    // dangling pointer.
    EventMgrHelper::Ins().UnRegisterEventHandler(EventDef::Callback, &runner);
}

}  // namespace
