/*
 * Track appends to the file and to sent_ under one lock, so both keep the same order when several
 * threads report events.
 */
#include "platform/AnalyticsSdk.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/DebugLog.h"

std::string AnalyticsEvent::ToJsonLine() const {
    nlohmann::ordered_json j;
    j["type"] = type;
    j["name"] = name;
    if (paramName) j[*paramName] = param;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AnalyticsSdk& AnalyticsSdk::Ins() {
    // Never deleted, so calls made during static destruction still find it.
    static AnalyticsSdk* instance = new AnalyticsSdk();
    return *instance;
}

void AnalyticsSdk::Init(std::string appId, std::string dataDir) {
    std::scoped_lock lock(mu_);
    appId_ = std::move(appId);
    dataDir_ = std::move(dataDir);
    // Only the memory list starts afresh; lines already in the file stay.
    sent_.clear();
}

bool AnalyticsSdk::IsInitialised() const {
    std::scoped_lock lock(mu_);
    return !appId_.empty();
}

void AnalyticsSdk::Track(AnalyticsEvent event) {
    std::scoped_lock lock(mu_);
    if (appId_.empty()) return;
    const std::string path = (dataDir_.empty() ? std::string(".") : dataDir_) + "/analytics.jsonl";
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) {
        out << event.ToJsonLine() << '\n';
    } else {
        DebugLog::LogWarning("analytics: cannot append to " + path);
    }
    // Moved last, since ToJsonLine reads the event above; it is kept even when the file could not
    // be opened.
    sent_.push_back(std::move(event));
}

std::vector<AnalyticsEvent> AnalyticsSdk::Sent() const {
    std::scoped_lock lock(mu_);
    return sent_;
}
