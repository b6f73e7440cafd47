// The client's part of the shared reset, from the top down: the game connection and the HTTP
// completions still on their way (both post into the bus the engine reset destroys), then what
// the screens hold (frame actions, timers, views, controllers), then the services beneath
// them; the engine step follows and the clock starts again on the fresh engine.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/APP.h"
#include "app/Clock.h"
#include "app/Logger.h"
#include "app/StartupServices.h"
#include "app/TimerManager.h"
#include "control/AutoPlayer.h"
#include "control/ControlRequests.h"
#include "engine/Engine.h"
#include "game/ConnectManager.h"
#include "net/http/HTTP.h"
#include "net/http/HttpTransport.h"
#include "net/http/PlayerManager.h"
#include "platform/AnalyticsSdk.h"
#include "platform/FacebookSdk.h"
#include "rpc/RpcThreadPool.h"
#include "support/StateReset.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"
#include "update/UpdateManager.h"

namespace {

// Waits until every task queued on the RPC pool before the call has finished: then each of the
// pool's threads takes one of these markers at the same time (its queue is first in, first out).
bool DrainRpcPool(std::chrono::milliseconds deadline) {
    struct Barrier {
        std::mutex mu;  // guards arrived and released
        std::condition_variable cv;
        unsigned arrived = 0;
        bool released = false;
    };
    auto b = std::make_shared<Barrier>();
    const unsigned threads = RpcThreadPool::Threads();
    for (unsigned i = 0; i < threads; ++i)
        RpcThreadPool::Post([b, threads, deadline] {
            std::unique_lock lock(b->mu);
            ++b->arrived;
            b->cv.notify_all();
            b->cv.wait_for(lock, deadline, [&] { return b->released; });
        });
    std::unique_lock lock(b->mu);
    const bool all = b->cv.wait_for(lock, deadline, [&] { return b->arrived == threads; });
    b->released = true;
    b->cv.notify_all();
    return all;
}

void StopConnection() {
    if (!ConnectManager::Exists()) return;
    ConnectManager& cm = ConnectManager::Ins();
    cm.StopHeartbeatForTests();
    cm.Close();
}

void ResetConnection() {
    Engine::Ins().BindMainThread();
    ConnectManager::SetSendHookForTests(nullptr);
    StopConnection();
    // A connection's login step runs on the RPC pool and starts the heartbeat; call completions
    // run there too. Let them finish, then stop what they started, before the engine reset
    // destroys the connection they use.
    if (!DrainRpcPool(std::chrono::seconds(10)))
        std::fprintf(stderr, "state reset: RPC pool still busy after 10 s\n");
    StopConnection();
    // A test may end with a request out (a purchase against a closed port, an upload nobody
    // waits for); its completion must not meet the bus while the engine reset tears it down.
    if (!HttpTransport::Ins().WaitIdleForTests(std::chrono::seconds(10)))
        std::fprintf(stderr, "state reset: HTTP completions still running after 10 s\n");
}

void ResetScreens() {
    APP::Ins().update.clear();  // frame actions reach into views
    TimerManager::Ins().Reset();
    ViewManager::Ins().clear();        // closes what is open while the views' nodes exist
    ControllerManager::Ins().clear();  // controllers take their views and models with them
    // The canvases go with the engine's scene below. The manager knows a canvas only by its
    // address, which a new root may take over: it starts with none instead.
    ViewManager::Ins() = ViewManager();
}

void ResetServices() {
    UpdateManager::Ins().SetVerData(nullptr);
    StartupServices::Ins() = StartupServices{};
    PlayerManager::Ins().GetPlayer() = Player(true);
    Logger::Clear();
    AutoPlayer::Ins() = AutoPlayer();  // its count of finished battles
    ControlRequests::SetPlayerProvider({});
    ControlRequests::SetAnalyticsProvider({});
    ControlRequests::SetScreenshotHandler({});
    // The platform stand-ins and the HTTP facade as a process starts: no service configured (a
    // request fails at once instead of reaching a server another test started), real time in
    // the signatures.
    AnalyticsSdk::Ins().Init("", "");
    FacebookSdk::Ins().Configure(FacebookSdk::Mode::None);
    HTTP& http = HTTP::Ins();
    http.Configure("", "", "", "");
    http.SetAddressSource([] { return static_cast<int>(APP::Ins().httpAddress); });
    http.SetClock([] { return Time::realtimeSinceStartup(); });
    http.SetTimeoutMs(5000);
    APP& app = APP::Ins();
    app.Language = LanguageType::English;
    app.loadingGO = nullptr;
    app.httpAddress = HttpServerAddress::tesk;
    app.isOfflineRun = true;
    app.googlePlayID.clear();
    app.FirstRun = true;
    app.isPlaying = false;
}

void RestartClock() {
    // A test may have put its own time source in (and failed before it put the engine's back).
    Clock& clock = Clock::Ins();
    clock.SetSource({[] { return Time::time(); }, [] { return Time::deltaTime(); }});
    clock.UseEngineTime = true;
    clock.Init();  // the engine's game time starts again at 0
}

[[maybe_unused]] const bool registered = (StateReset::Add(StateReset::kConnection, &ResetConnection),
                                          StateReset::Add(StateReset::kScreens, &ResetScreens),
                                          StateReset::Add(StateReset::kServices, &ResetServices),
                                          StateReset::Add(StateReset::kAfterEngine, &RestartClock), true);

}  // namespace
