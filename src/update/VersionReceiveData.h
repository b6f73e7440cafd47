#pragma once
// The version record of the player service ("/res/version"): current build, table versions,
// game-server address, store id and the informational-log switch. Plain data.
#include <cstdint>
#include <optional>
#include <string>

// Strings are absent (JSON null) when the service did not send them.
struct VersionReceiveData {
    std::optional<std::string> achievementVersion;
    std::optional<std::string> propVersion;
    std::optional<std::string> localinfoVersion;
    std::optional<std::string> rankingVersion;
    std::optional<std::string> robotDifficultVersion;
    std::optional<std::string> abilityVersion;
    std::optional<std::string> robotVersion;
    std::optional<std::string> missionVersion;
    std::optional<std::string> questionVersion;
    std::optional<std::string> rpcEndpoint;  // host ":" port
    std::optional<std::string> gameVersion;  // decimal build number as text
    std::optional<std::string> googleId;
    std::int32_t isLogInfo = 0;  // non-zero: informational log lines are uploaded

    // The member of that name ("localinfoVersion"), empty when absent or unknown.
    std::string Field(const std::string& name) const;
};

// The envelope {code, msg, data}.
struct VersionReceive {
    std::int32_t code = 0;
    std::optional<std::string> msg;
    std::optional<VersionReceiveData> data;
};
