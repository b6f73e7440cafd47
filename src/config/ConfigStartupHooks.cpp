#include "config/ConfigStartupHooks.h"

#include <utility>

#include "app/APP.h"
#include "app/StartupServices.h"
#include "config/ConfigManager.h"

void InstallConfigStartupHooks(StartupServices& s) {
    s.setUseLocalConfig = [](bool useLocal) { ConfigManager::Ins().userLocalConfig = useLocal; };
    s.configInit = [](StartupServices::Done done) {
        // Offline there is no service to download from: a first start takes the packaged tables
        // as its saved copies rather than stopping at the first request.
        ConfigManager& cm = ConfigManager::Ins();
        cm.offlineRun = APP::Ins().isOfflineRun;
        if (cm.offlineRun) cm.SeedMissingCopies();
        cm.Init(std::move(done));
    };
}
