/*
 * Collects shutdown actions under a mutex and runs them one time, newest first; an action
 * registered after the run has started is dropped.
 */
#include "engine/ProcessExit.h"

#include <mutex>
#include <vector>

namespace {
struct Hooks {
    std::mutex lock;
    std::vector<std::function<void()>> settle;
    bool ran = false;
};
Hooks& Get() {
    static Hooks* h = new Hooks();  // never destroyed: registering may come late
    return *h;
}
}  // namespace

void ProcessExit::Register(std::function<void()> settle) {
    Hooks& h = Get();
    std::scoped_lock lock(h.lock);
    if (!h.ran) h.settle.push_back(std::move(settle));
}

void ProcessExit::Run() {
    Hooks& h = Get();
    std::vector<std::function<void()>> todo;
    {
        // The list is taken under the lock but run outside it, so an action may call Register or
        // Run without deadlock.
        std::scoped_lock lock(h.lock);
        if (h.ran) return;
        h.ran = true;
        todo.swap(h.settle);
    }
    for (auto it = todo.rbegin(); it != todo.rend(); ++it)
        if (*it) (*it)();
}
