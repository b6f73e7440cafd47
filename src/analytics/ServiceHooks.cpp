/*
 * Fills the StartupServices slots with lambdas over the update manager, the remote log and the
 * analytics sender, so that code such as APP reaches them through the hooks alone. HTTP gets its
 * addresses and salt before any hook that could lead to a request is in place. The lambdas capture
 * nothing and look up their singletons when they are called.
 */
#include "analytics/ServiceHooks.h"

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "analytics/RemoteLog.h"
#include "app/PlayerPrefsManager.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "engine/Engine.h"
#include "net/http/HTTP.h"
#include "platform/AnalyticsSdk.h"
#include "update/UpdateManager.h"

void InstallPlayerServiceHooks(const Settings& settings) {
    HTTP::Ins().Configure(settings.tesk, settings.formal, settings.intranet, settings.salt);
    AnalyticsSdk::Ins().Init(settings.analyticsAppId, Engine::Ins().dataDir());
    UpdateManager::Ins().DeviceId = [] { return PlayerPrefsManager::Device(); };

    StartupServices& s = StartupServices::Ins();
    s.versionCheck = [](StartupServices::Done done) { UpdateManager::Ins().Update(std::move(done)); };
    s.serverGameVersion = [] { return UpdateManager::Ins().ServerGameVersion(); };
    s.googleId = [] {
        auto record = UpdateManager::Ins().verData();
        // The record, its data and the id can each be absent; all three cases give an empty
        // string, which openAPPinMarket then puts into its link unchanged.
        return record && record->data ? record->data->googleId.value_or("") : std::string();
    };
    s.remoteLog = [](const std::string& path, const std::string& text) { RemoteLog::Upload(path, text); };
    s.isLogInfo = [] { return RemoteLog::IsLogInfo(); };
    RemoteLog::ForwardGifLoadErrors();
    // Callers name the event by its KochavaConst member ("Enter"); a text is sent as it is.
    s.analyticsEvent = [](const std::string& name) {
        const char* text = KochavaConst::ByField(name);
        KochavaDemo::SendEvent(text ? std::string(text) : name);
    };
}
