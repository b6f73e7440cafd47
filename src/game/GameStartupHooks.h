#pragma once
// Fills the start-up hooks that reach the game server: connecting after login and closing the
// connection on quit. For the composition root, which calls it once before the start scene runs.
// Main thread only.
struct Settings;
struct StartupServices;

void InstallGameStartupHooks(StartupServices& services, const Settings& settings);
