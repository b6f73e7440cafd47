/*
 * Fetches the version record over HTTP, decodes it and publishes it behind a mutex as a shared
 * pointer to const, so readers on other threads keep a snapshot that a later fetch replaces rather
 * than changes. Update drives the flow: the answer is decoded, stored, then judged by its code.
 * Success posts the caller's action to the main thread; failure hands out a retry that calls
 * Update again.
 */
#include "update/UpdateManager.h"

#include <cstdint>
#include <utility>

#include "app/PostToMain.h"
#include "app/StartupServices.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "net/http/PlayerServiceRecords.h"

// Looks the name up in a table of pointers to the members, so a string member added to the struct
// is found here only once it is listed too. An absent value and an unknown name both come back as
// an empty string.
std::string VersionReceiveData::Field(const std::string& name) const {
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"achievementVersion", &achievementVersion},
        {"propVersion", &propVersion},
        {"localinfoVersion", &localinfoVersion},
        {"rankingVersion", &rankingVersion},
        {"robotDifficultVersion", &robotDifficultVersion},
        {"abilityVersion", &abilityVersion},
        {"robotVersion", &robotVersion},
        {"missionVersion", &missionVersion},
        {"questionVersion", &questionVersion},
        {"rpcEndpoint", &rpcEndpoint},
        {"gameVersion", &gameVersion},
        {"googleId", &googleId},
    };
    for (const auto& [n, v] : fields)
        if (name == n) return v->value_or("");
    return {};
}

std::shared_ptr<const VersionReceive> UpdateManager::verData() const {
    std::scoped_lock lock(mu_);
    return verData_;
}

void UpdateManager::SetVerData(std::shared_ptr<const VersionReceive> record) {
    std::scoped_lock lock(mu_);
    verData_ = std::move(record);
}

// The local copy of the pointer keeps the record alive after the lock is released. A record
// without data answers false, which differs from nullopt, the answer before a record is there.
std::optional<bool> UpdateManager::IsLogInfo() const {
    auto record = verData();
    if (!record) return std::nullopt;
    return record->data.has_value() && record->data->isLogInfo != 0;
}

std::optional<bool> UpdateManager::IsBuildCurrent(int build, const std::string& gameVersion) {
    // At most ten characters, sign included, get through, which keeps std::stoll below from
    // overflowing and throwing.
    if (gameVersion.empty() || gameVersion.size() > 10) return std::nullopt;
    std::size_t i = gameVersion[0] == '-' || gameVersion[0] == '+' ? 1 : 0;
    // A sign with no digits after it is not a number.
    if (i == gameVersion.size()) return std::nullopt;
    for (std::size_t k = i; k < gameVersion.size(); ++k)
        if (gameVersion[k] < '0' || gameVersion[k] > '9') return std::nullopt;
    const long long server = std::stoll(gameVersion);
    // Ten digits can still exceed 32 bits: "2147483648" passes the checks above and ends here as
    // nullopt.
    if (server < INT32_MIN || server > INT32_MAX) return std::nullopt;
    // With gameVersion "121", build 120 gives false and build 121 gives true.
    return build >= server;
}

std::optional<std::string> UpdateManager::ServerGameVersion() const {
    auto record = verData();
    if (!record || !record->data || !record->data->gameVersion) return std::nullopt;
    return record->data->gameVersion;
}

namespace {
constexpr std::int32_t kTextServerUnreachable = 456;  // the start-up's own text
}  // namespace

// The action is copied into the failure path and the HTTP callback, so one action serves the first
// attempt and its retries. Both closures also hold this, so the manager must outlive the request.
void UpdateManager::Update(std::function<void()> action) {
    const std::string device = DeviceId ? DeviceId() : Engine::Ins().DeviceUniqueIdentifier();
    DebugLog::Remote("UpdateVersion :" + device, 0);

    // The failure path: the overlay says why and offers to fetch again.
    auto fail = [this, action](const std::string& reason) {
        auto retry = [this, action] { Update(action); };
        // OnLoadError wins and is called directly on the current thread. Next comes the
        // StartupServices hook, posted to the main thread. With neither installed the failure is
        // just logged and no retry is offered.
        if (OnLoadError) {
            OnLoadError(reason, retry);
        } else if (auto& show = StartupServices::Ins().showLoadingError) {
            auto post = PostMain ? PostMain : std::function<void(std::function<void()>)>(&PostToMain);
            // The reason is for the log; the player reads what it means for them, in their language.
            DebugLog::LogWarning("UpdateVersion: " + reason);
            // The hook is captured by value, so replacing it before the posted call runs does not
            // affect that call.
            post([show, reason, retry] {
                show(StartupServices::Text(kTextServerUnreachable, reason), retry);
            });
        } else {
            DebugLog::LogError("UpdateVersion: " + reason);
        }
    };

    HTTP::Ins().HttpAsyncGet(HTTPConst::version, [this, action, fail](std::optional<std::string> text) {
        if (!text) {
            DebugLog::LogError("version: no answer");
            fail("The version check got no answer from the player service.");
            return;
        }
        // A runaway answer is not copied whole into the log.
        constexpr std::size_t kLogLimit = 4096;
        DebugLog::Log("version:" + (text->size() > kLogLimit ? text->substr(0, kLogLimit) + "..." : *text));
        auto record = std::make_shared<VersionReceive>();
        std::string error;
        if (!FromJson(*text, *record, &error)) {
            DebugLog::LogError("version: unreadable answer (" + error + ")");
            fail("The version check got an answer it cannot read.");
            return;
        }
        // Stored whatever its code, so error lines can be uploaded from now on.
        SetVerData(record);
        // The record is already stored at this point, so verData can be non-null after a refusal.
        // Its presence does not prove that the action ran.
        if (record->code != 0) {
            const std::string msg = record->msg.value_or("");
            DebugLog::Remote("UpdateVersion:" + msg, 1);
            DebugLog::Log(msg);
            fail("The player service refused the version check (code " + std::to_string(record->code) + ").");
            return;
        }
        // The answer arrives on an HTTP worker, so the action is posted rather than called here.
        if (PostMain) {
            PostMain(action);
        } else {
            PostToMain(action);
        }
    });
}
