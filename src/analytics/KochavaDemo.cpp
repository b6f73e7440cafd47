/*
 * Fills one AnalyticsEvent and hands it to the SDK singleton.
 */
#include "analytics/KochavaDemo.h"

#include "platform/AnalyticsSdk.h"

void KochavaDemo::SendEvent(const std::string& name, const std::string& paramName, float param) {
    AnalyticsEvent event;
    event.type = AnalyticsEvent::kStartTrial;
    event.name = name;
    // Without a parameter name the value is dropped, even when param is non-zero.
    if (!paramName.empty()) {
        event.paramName = paramName;
        event.param = static_cast<double>(param);
    }
    AnalyticsSdk::Ins().Track(std::move(event));
}
