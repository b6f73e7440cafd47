/*
 * Throttles warnings with one time window per cause, held in a map: Note opens or restarts a
 * window and counts while it is open, and both Note and Flush settle a finished one through
 * Summarise.
 */
#include "server/game/RefusalLog.h"

#include "engine/DebugLog.h"

RefusalLog::RefusalLog(std::chrono::milliseconds interval, Sink sink)
    : interval_(interval), sink_(std::move(sink)) {
    if (!sink_) sink_ = [](const std::string& line) { DebugLog::LogWarning(line); };
}

void RefusalLog::Summarise(const std::string& cause, Window& w) {
    if (w.suppressed == 0) return;
    // Whole seconds round down, so an interval of 500 ms would come out as 0; it is printed as 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_).count();
    sink_("game server: " + cause + ": " + std::to_string(w.suppressed) + " more in the last " +
          std::to_string(seconds > 0 ? seconds : 1) + " s");
    w.suppressed = 0;
}

void RefusalLog::Note(const std::string& cause, const std::string& detail, Clock::time_point now) {
    auto it = windows_.find(cause);
    if (it != windows_.end() && now - it->second.start < interval_) {
        ++it->second.suppressed;
        return;
    }
    if (it == windows_.end()) it = windows_.emplace(cause, Window{}).first;
    // Settles the old window first, or its count would run into the new one. A window just created
    // has count 0 and prints nothing.
    Summarise(cause, it->second);
    it->second.start = now;
    sink_("game server: " + cause + ": " + detail);
}

void RefusalLog::Flush(Clock::time_point now) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (now - it->second.start < interval_) {
            ++it;
            continue;
        }
        Summarise(it->first, it->second);
        it = windows_.erase(it);  // quiet causes do not pile up
    }
}
