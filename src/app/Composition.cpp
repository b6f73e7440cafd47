#include "app/Composition.h"

#include <nlohmann/json.hpp>

#include "analytics/ServiceHooks.h"
#include "app/APP.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "config/ConfigStartupHooks.h"
#include "control/ControlChannel.h"
#include "platform/AnalyticsSdk.h"
#include "ui/framework/ViewStartupHooks.h"

void WireSubsystems(const Settings& settings) {
    StartupServices& services = StartupServices::Ins();
    InstallViewStartupHooks(services, [] { APP::Ins().ExitGame(); });
    InstallConfigStartupHooks(services);
    InstallPlayerServiceHooks(settings);

    ControlChannel::SetAnalyticsProvider([](std::string&) {
        nlohmann::json events = nlohmann::json::array();
        for (const AnalyticsEvent& e : AnalyticsSdk::Ins().Sent())
            events.push_back(nlohmann::json::parse(e.ToJsonLine()));
        return nlohmann::json{{"events", events}}.dump();
    });
    ControlChannel::SetPlayerProvider([](std::string& error) {
        error = "the local player does not exist in this build yet";
        return std::string();
    });
}
