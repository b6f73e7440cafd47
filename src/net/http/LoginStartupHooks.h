#pragma once
// Fills the start-up hooks that reach the local player: login and the first inquiry of the
// player's data, and the control channel's view of the player. For the composition root, which
// calls it once before the start scene runs. Main thread only.
struct Settings;
struct StartupServices;

void InstallLoginStartupHooks(StartupServices& services, const Settings& settings);
