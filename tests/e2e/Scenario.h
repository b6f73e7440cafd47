#pragma once
// Views, controllers and their per-frame actions, and the version record, outlive an engine
// reset by design (they survive restarts). A scenario calls this first and last, so one run before
// it in the same process cannot reach into it; views are dropped before the engine's nodes they hold.
#include "app/APP.h"
#include "app/StartupServices.h"
#include "engine/Engine.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"
#include "update/UpdateManager.h"

inline void ForgetPreviousScenario() {
    APP::Ins().update.clear();
    ViewManager::Ins().clear();
    ControllerManager::Ins().clear();
    APP::Ins().FirstRun = true;
    UpdateManager::Ins().SetVerData(nullptr);
    Engine::Ins().Reset();
    StartupServices::Ins() = StartupServices{};
}
