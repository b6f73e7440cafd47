#pragma once
// Stand-in for the analytics SDK: with an application id set, each tracked event is appended as
// one JSON line to <data-dir>/analytics.jsonl and kept in memory for the control channel;
// without one the event is dropped, as an SDK that was not initialised does. Any thread.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct AnalyticsEvent {
    static constexpr const char* kStartTrial = "Start Trial";
    std::string type;                      // the SDK's standard event type
    std::string name;                      // the standard "name" parameter
    std::optional<std::string> paramName;  // one custom numeric value, when given
    double param = 0.0;

    // {"type":…,"name":…[,"<paramName>":param]}
    std::string ToJsonLine() const;
};

class AnalyticsSdk {
  public:
    static AnalyticsSdk& Ins();

    // An empty appId leaves the SDK uninitialised. `dataDir` is where analytics.jsonl goes.
    void Init(std::string appId, std::string dataDir);
    bool IsInitialised() const;
    void Track(AnalyticsEvent event);
    // Every event sent (not dropped) since Init, oldest first.
    std::vector<AnalyticsEvent> Sent() const;

  private:
    AnalyticsSdk() = default;
    mutable std::mutex mu_;  // guards every field below and the file appends
    std::string appId_;
    std::string dataDir_;
    std::vector<AnalyticsEvent> sent_;
};
