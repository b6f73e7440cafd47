/*
 * Registers a DebugLog listener that appends each line's level and text to a list; the queries
 * copy that list under the same mutex and search the copy, so other threads may keep logging
 * meanwhile.
 */
#pragma once
// Collects every debug-log line written while it lives.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/DebugLog.h"

class LogCapture {
public:
    LogCapture() {
        // The listener keeps `this`, so the object must stay at one address; that is why copying
        // is deleted.
        id_ = DebugLog::AddListener([this](LogLevel level, const std::string& text) {
            std::scoped_lock lock(mu_);
            lines_.push_back({level, text});
        });
    }
    ~LogCapture() { DebugLog::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> Lines() const {
        std::scoped_lock lock(mu_);
        return lines_;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (auto& l : Lines()) out.push_back(l.text);
        return out;
    }
    // Lines that contain `part`.
    int Count(const std::string& part) const {
        // Lines() takes the lock, so callers must not hold mu_, which is not recursive.
        auto lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) {
            return l.text.find(part) != std::string::npos;
        }));
    }
    bool Has(const std::string& part) const { return Count(part) > 0; }
    void Clear() {
        std::scoped_lock lock(mu_);
        lines_.clear();
    }

private:
    mutable std::mutex mu_;  // guards lines_
    std::vector<Line> lines_;
    int id_ = 0;
};
