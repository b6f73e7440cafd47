#include "app/Composition.h"

#include <nlohmann/json.hpp>

#include "analytics/ServiceHooks.h"
#include "app/APP.h"
#include "app/BackKey.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "config/ConfigStartupHooks.h"
#include "control/ControlChannel.h"
#include "game/GameStartupHooks.h"
#include "net/http/LoginStartupHooks.h"
#include "platform/AnalyticsSdk.h"
#include "ui/framework/ViewStartupHooks.h"

void WireSubsystems(const Settings& settings) {
    StartupServices& services = StartupServices::Ins();
    InstallViewStartupHooks(services, [] { APP::Ins().ExitGame(); });
    services.backKey = [] { HandleBackKey(); };
    InstallConfigStartupHooks(services);
    InstallPlayerServiceHooks(settings);
    // Sets the control channel's player view too.
    InstallLoginStartupHooks(services, settings);
    InstallGameStartupHooks(services, settings);

    ControlChannel::SetAnalyticsProvider([](std::string&) {
        nlohmann::json events = nlohmann::json::array();
        for (const AnalyticsEvent& e : AnalyticsSdk::Ins().Sent())
            events.push_back(nlohmann::json::parse(e.ToJsonLine()));
        return nlohmann::json{{"events", events}}.dump();
    });
}
