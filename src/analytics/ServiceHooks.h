#pragma once
// Wires the player-service client into start-up. The composition root calls it once, after the
// settings are loaded and the data folder is known, before the start scene runs: base
// addresses and salt for HTTP, the analytics stand-in, and the StartupServices hooks for the
// version check, the build check, the store id, the remote log and analytics events.
struct Settings;

void InstallPlayerServiceHooks(const Settings& settings);
