#pragma once
// Fills the start-up hooks that reach the configuration tables: the packaged-tables switch and
// the table update and load. For the composition root, which calls it once before the start
// scene runs. Main thread only.
struct StartupServices;

void InstallConfigStartupHooks(StartupServices& services);
