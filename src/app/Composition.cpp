/*
 * Connects the start-up hooks to the subsystems behind them, so that code holding only
 * StartupServices can reach the views, configuration, login and game. Small hooks are set here as
 * lambdas and the rest by one installer per subsystem, all on the same StartupServices instance.
 */
#include "app/Composition.h"

#include <nlohmann/json.hpp>

#include "analytics/ServiceHooks.h"
#include "app/APP.h"
#include "app/BackKey.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "app/StartupTexts.h"
#include "config/ConfigStartupHooks.h"
#include "control/ControlChannel.h"
#include "game/GameStartupHooks.h"
#include "net/http/LoginStartupHooks.h"
#include "platform/AnalyticsSdk.h"
#include "platform/NetworkProbe.h"
#include "ui/framework/ViewStartupHooks.h"

void WireSubsystems(const Settings& settings) {
    StartupServices& services = StartupServices::Ins();
    InstallViewStartupHooks(services, [] { APP::Ins().ExitGame(); });
    services.backKey = [] { HandleBackKey(); };
    services.startupText = [](std::int32_t id, const std::string& fallback) {
        return StartupText(id, fallback);
    };
    // The in-process services answer on loopback: they need no network.
    services.networkReachable = [loopback = NetworkProbe::IsLoopbackAddress(settings.BaseAddress())] {
        // The flag was worked out when the hook was made, so the hook keeps no reference to the
        // settings.
        return NetworkProbe::Reachable(loopback);
    };
    InstallConfigStartupHooks(services);
    InstallPlayerServiceHooks(settings);
    // Sets the control channel's player view too.
    InstallLoginStartupHooks(services, settings);
    InstallGameStartupHooks(services, settings);

    ControlChannel::SetAnalyticsProvider([](std::string&) {
        nlohmann::json events = nlohmann::json::array();
        // Each event is parsed back from its JSON line so that it nests as an object instead of a
        // quoted string.
        for (const AnalyticsEvent& e : AnalyticsSdk::Ins().Sent())
            events.push_back(nlohmann::json::parse(e.ToJsonLine()));
        return nlohmann::json{{"events", events}}.dump();
    });
}
