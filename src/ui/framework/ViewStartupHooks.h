#pragma once
// Fills the start-up hooks that reach the view framework: layer canvases, controller creation,
// opening and closing views, and the quit and update prompts. For the composition root, which
// calls it once before the start scene runs. Main thread only.
#include <functional>

struct StartupServices;

// `quit` ends the application (APP.ExitGame); the quit prompt's confirm runs it.
void InstallViewStartupHooks(StartupServices& services, std::function<void()> quit);
