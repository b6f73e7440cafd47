// The client's part of the shared reset, from the top down: the game connection and the HTTP
// completions still on their way (both post into the bus the engine reset destroys), then what
// the screens hold (frame actions, timers, views, controllers), then the services beneath
// them; the engine step follows and the clock starts again on the fresh engine.
#include <chrono>
#include <cstdio>

#include "app/APP.h"
#include "app/Clock.h"
#include "app/Logger.h"
#include "app/StartupServices.h"
#include "app/TimerManager.h"
#include "control/AutoPlayer.h"
#include "engine/Engine.h"
#include "game/ConnectManager.h"
#include "net/http/HttpTransport.h"
#include "net/http/PlayerManager.h"
#include "support/StateReset.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"
#include "update/UpdateManager.h"

namespace {

void ResetConnection() {
    Engine::Ins().BindMainThread();
    ConnectManager::SetSendHookForTests(nullptr);
    if (ConnectManager::Exists()) {
        ConnectManager& cm = ConnectManager::Ins();
        cm.StopHeartbeatForTests();
        cm.Close();
    }
    // A test may end with a request out (a purchase against a closed port, an upload nobody
    // waits for); its completion must not meet the bus while the engine reset tears it down.
    if (!HttpTransport::Ins().WaitIdleForTests(std::chrono::seconds(10)))
        std::fprintf(stderr, "state reset: HTTP completions still running after 10 s\n");
}

void ResetScreens() {
    APP::Ins().update.clear();  // frame actions reach into views
    TimerManager::Ins().Reset();
    ViewManager::Ins().clear();          // closes what is open while the views' nodes exist
    ControllerManager::Ins().clear();    // controllers take their views and models with them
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
    Clock::Ins().Init();  // the engine's game time starts again at 0
}

[[maybe_unused]] const bool registered = (StateReset::Add(StateReset::kConnection, &ResetConnection),
                                          StateReset::Add(StateReset::kScreens, &ResetScreens),
                                          StateReset::Add(StateReset::kServices, &ResetServices),
                                          StateReset::Add(StateReset::kAfterEngine, &RestartClock), true);

}  // namespace
