#include "net/http/LoginStartupHooks.h"

#include "app/Settings.h"
#include "app/StartupServices.h"

void InstallLoginStartupHooks(StartupServices& services, const Settings& settings) {
    (void)services;
    (void)settings;
}
