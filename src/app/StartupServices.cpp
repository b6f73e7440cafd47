/*
 * Holds the process-wide set of start-up hooks and the substitutes used while one is unset: a
 * one-time log line for a missing step, and the caller's own text.
 */
#include "app/StartupServices.h"

#include <mutex>
#include <set>

#include "engine/DebugLog.h"

StartupServices& StartupServices::Ins() {
    static StartupServices* services = new StartupServices();  // never destroyed, like every manager
    return *services;
}

void StartupServices::ReportMissing(const std::string& step) {
    static std::mutex lock;  // guards reported
    static std::set<std::string> reported;
    {
        std::scoped_lock guard(lock);
        if (!reported.insert(step).second) return;
    }
    // Logged after the lock is released, so a slow log call does not hold up other reporting
    // threads.
    DebugLog::Log("startup: " + step + " not available yet");
}

std::string StartupServices::Text(std::int32_t id, const std::string& fallback) {
    const auto& hook = Ins().startupText;
    return hook ? hook(id, fallback) : fallback;
}
