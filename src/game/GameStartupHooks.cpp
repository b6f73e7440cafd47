#include "game/GameStartupHooks.h"

#include "app/Settings.h"
#include "app/StartupServices.h"

void InstallGameStartupHooks(StartupServices& services, const Settings& settings) {
    (void)services;
    (void)settings;
}
