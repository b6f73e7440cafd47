/*
 * Chooses the upload path for a log text, posts it, and turns log lines about failed animated
 * pictures into remote errors. PathFor relies on an optional flag from UpdateManager, and
 * ForwardGifLoadErrors passes matching DebugLog lines to APP::SendLog.
 */
#include "analytics/RemoteLog.h"

#include <mutex>
#include <string_view>

#include "app/APP.h"
#include "engine/DebugLog.h"

#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "update/UpdateManager.h"

std::optional<bool> RemoteLog::IsLogInfo() {
    return UpdateManager::Ins().IsLogInfo();
}

std::optional<std::string> RemoteLog::PathFor(int type) {
    const std::optional<bool> info = IsLogInfo();
    // With no flag value even errors get no path; a false flag blocks every type except 1.
    if (!info) return std::nullopt;
    if (type == 1) return std::string(HTTPConst::log) + "/error";
    if (!*info) return std::nullopt;
    return std::string(HTTPConst::log) + "/info";
}

void RemoteLog::Upload(const std::string& path, const std::string& text) {
    HTTP::Ins().HttpAsyncPost(
        path, text, [](std::optional<std::string>) {}, true);
}

std::optional<std::string> RemoteLog::GifLoadErrorLine(const std::string& line) {
    static constexpr std::string_view kPrefixes[] = {"Animated picture unreadable: ",
                                                     "Animated picture missing: "};
    // rfind at position 0 tests only the start: "Animated picture missing: a.gif" becomes
    // "GifLoadError:a.gif".
    for (std::string_view prefix : kPrefixes)
        if (line.rfind(prefix, 0) == 0) return "GifLoadError:" + line.substr(prefix.size());
    return std::nullopt;
}

void RemoteLog::ForwardGifLoadErrors() {
    // Repeated calls must not add a second listener, or each matching line would be sent twice.
    static std::once_flag once;
    std::call_once(once, [] {
        DebugLog::AddListener([](LogLevel level, const std::string& text) {
            if (level < LogLevel::Warning) return;
            if (auto line = GifLoadErrorLine(text)) APP::SendLog(*line, APP::LogType::Error);
        });
    });
}
