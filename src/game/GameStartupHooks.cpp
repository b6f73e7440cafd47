#include "game/GameStartupHooks.h"

#include <exception>
#include <memory>
#include <string>

#include "app/Logger.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "game/ConnectManager.h"

void InstallGameStartupHooks(StartupServices& services, const Settings& settings) {
    std::string ip = settings.gameIp;
    std::int32_t port = settings.gamePort;
    // The settings' address stands until the first connection replaces it. Main thread only.
    auto defaultsSet = std::make_shared<bool>(false);
    services.connect = [ip, port, defaultsSet] {
        ConnectManager& cm = ConnectManager::Ins();
        if (!*defaultsSet) {
            cm.SetDefaultAddress(ip, port);
            *defaultsSet = true;
        }
        try {
            cm.OnConnection();
        } catch (const std::exception& e) {
            // The start-up goes on without the game server; the log says why.
            Logger::LogError(std::string("OnConnection:") + e.what());
        }
    };
    services.close = [] {
        if (ConnectManager::Exists()) ConnectManager::Ins().Close();
    };
}
