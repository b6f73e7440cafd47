#include "analytics/RemoteLog.h"

#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "update/UpdateManager.h"

std::optional<bool> RemoteLog::IsLogInfo() {
    return UpdateManager::Ins().IsLogInfo();
}

std::optional<std::string> RemoteLog::PathFor(int type) {
    const std::optional<bool> info = IsLogInfo();
    if (!info) return std::nullopt;
    if (type == 1) return std::string(HTTPConst::log) + "/error";
    if (!*info) return std::nullopt;
    return std::string(HTTPConst::log) + "/info";
}

void RemoteLog::Upload(const std::string& path, const std::string& text) {
    HTTP::Ins().HttpAsyncPost(
        path, text, [](std::optional<std::string>) {}, true);
}
