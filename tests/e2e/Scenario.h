#pragma once
// Views, controllers and their per-frame actions, and the version record, outlive an engine
// reset by design (they survive restarts). The shared reset runs around every test; a scenario
// also calls it where its own servers are still up (its last step, before they stop), so views
// go before the engine's nodes they hold while the client can still reach the servers.
#include "support/StateReset.h"

inline void ForgetPreviousScenario() {
    StateReset::Run();
}
