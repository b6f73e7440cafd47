#pragma once
// The player service's request and answer records, members in wire order. Plain data.
// Strings are absent (JSON null) when the service did not send a value; an envelope's object
// `data` is absent when the answer carried none, a list `data` is then empty.
//
// ToJson writes a compact body, members in the order declared, absent strings as null.
// FromJson fills a record from an answer: unknown members are ignored, missing members keep
// their defaults; text that is not a JSON object, or a member of the wrong type, fails the
// decode with a reason and leaves `out` untouched.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/VersionReceiveData.h"

using OptString = std::optional<std::string>;

// ---------------------------------------------------------------- answers
struct PlayerInfoReceiveData {
    std::int32_t answer_count = 0;
    std::int32_t coins = 0;
    std::int32_t coins_max_rank = 0;
    std::int32_t correct_count = 0;
    OptString deviceid;
    OptString facebookid;
    std::int32_t fight_count = 0;
    OptString icon;
    std::int32_t id = 0;
    std::int32_t life = 0;
    std::int32_t lifeCDSecond = 0;
    std::int32_t max_winning_streak_count = 0;
    OptString name;
    std::int32_t scores = 0;
    std::int32_t scores_max_rank = 0;
    std::int32_t status = 0;
    std::int32_t total_coins = 0;
    std::int32_t winning_count = 0;
    std::int32_t winning_streak_count = 0;
    std::int32_t coins_rank = 0;
    std::int32_t scores_rank = 0;
};

struct PlayerInfoReceive {
    std::int32_t code = 0;
    OptString msg;
    std::optional<PlayerInfoReceiveData> data;
};

struct PlayerInfoListReceive {
    std::int32_t code = 0;
    OptString msg;
    std::vector<PlayerInfoReceiveData> data;
};

struct MissionListReceiveData {
    std::int32_t id = 0;
    OptString name;
    std::int32_t rewardCount = 0;
    std::int32_t rewardType = 0;
    OptString status;
    std::int32_t target = 0;
    std::int32_t type = 0;
};

struct MissionListReceiveInfo {
    bool complete = false;
    std::int32_t id = 0;
    MissionListReceiveData mission;
    std::int32_t playerId = 0;
    std::int32_t progress = 0;
    bool gainreward = false;
};

struct MissionListReceive {
    std::int32_t code = 0;
    std::vector<MissionListReceiveInfo> data;
    OptString msg;
};

struct MissionPrizeReceive {
    std::int32_t code = 0;
    bool data = false;  // a reward was granted
    OptString msg;
};

struct AchievementReceiveData {
    OptString description;
    OptString icon;
    std::int32_t id = 0;
    OptString name;
    OptString status;
    std::int32_t target = 0;
    std::int32_t type = 0;
};

struct AchievementReceiveInfo {
    AchievementReceiveData achievement;
    std::int32_t id = 0;
    std::int32_t playerId = 0;
};

struct AchievementReceive {
    std::int32_t code = 0;
    OptString msg;
    std::vector<AchievementReceiveInfo> data;
};

struct PropReceiveData {
    OptString description;
    std::int32_t effect = 0;
    OptString icon;
    std::int32_t id = 0;
    OptString name;
    std::int32_t spend = 0;
    OptString status;
    std::int32_t type = 0;
    std::int32_t uselimit = 0;
};

struct PropReceiveInfo {
    std::int32_t id = 0;
    std::int32_t playerId = 0;
    PropReceiveData prop;
    std::int32_t propCount = 0;
};

struct PropReceive {
    std::int32_t code = 0;
    OptString msg;
    std::vector<PropReceiveInfo> data;
};

struct PropUseReceive {
    std::int32_t code = 0;
    OptString msg;
    std::optional<PropReceiveInfo> data;
};

struct PropBuyReceive {
    std::int32_t code = 0;
    std::optional<PropReceiveInfo> data;
    OptString msg;
};

struct RankReceiveData {
    std::int32_t coins = 0;
    std::int32_t fight_count = 0;
    OptString icon;
    std::int32_t id = 0;
    std::int32_t life = 0;
    OptString name;
    std::int32_t scores = 0;
    std::int32_t vectory_count = 0;
    OptString deviceid;
    std::int32_t status = 0;
};

struct RankListReceiveInfo {
    std::int32_t scoreOrder = 0;
    std::vector<RankReceiveData> scoreRank;  // first place first
};

struct RankReceive {
    std::int32_t code = 0;
    OptString msg;
    std::optional<RankListReceiveInfo> data;
};

struct AbilityData {
    std::int32_t bewrite = 0;
    std::int32_t id = 0;
    std::int32_t name = 0;
    std::int32_t showtype = 0;
    std::int32_t type = 0;
};

struct AbilityReceive {
    std::int32_t code = 0;
    std::vector<AbilityData> data;
    OptString msg;
};

// ---------------------------------------------------------------- requests
struct LoginRequest {
    OptString fbId;
    OptString fbName;
    OptString fbIcon;
    OptString deviceId;
};

struct PropUserRequest {
    std::int32_t playerId = 0;
    std::int32_t propId = 0;
};

struct BuyPropRequest {
    std::int32_t playerId = 0;
    std::int32_t propId = 0;
};

struct MissionSubmitRequest {
    std::int32_t playerId = 0;
    std::int32_t missionId = 0;
    std::int32_t progress = 0;
};

struct MissionPrizeRequest {
    std::int32_t playerId = 0;
    std::int32_t missionId = 0;
};

struct AddingRequest {
    std::int32_t playerId = 0;
    std::int32_t life = 0;
    std::int32_t coins = 0;
    std::int32_t scores = 0;
    std::int32_t answer_count = 0;
    std::int32_t correct_count = 0;
    std::int32_t fight_result = 0;
};

// ---------------------------------------------------------------- coding
#define QUIZ_PLAYER_SERVICE_RECORDS(X) \
    X(PlayerInfoReceiveData)           \
    X(PlayerInfoReceive)               \
    X(PlayerInfoListReceive)           \
    X(MissionListReceiveData)          \
    X(MissionListReceiveInfo)          \
    X(MissionListReceive)              \
    X(MissionPrizeReceive)             \
    X(AchievementReceiveData)          \
    X(AchievementReceiveInfo)          \
    X(AchievementReceive)              \
    X(PropReceiveData)                 \
    X(PropReceiveInfo)                 \
    X(PropReceive)                     \
    X(PropUseReceive)                  \
    X(PropBuyReceive)                  \
    X(RankReceiveData)                 \
    X(RankListReceiveInfo)             \
    X(RankReceive)                     \
    X(AbilityData)                     \
    X(AbilityReceive)                  \
    X(VersionReceiveData)              \
    X(VersionReceive)                  \
    X(LoginRequest)                    \
    X(PropUserRequest)                 \
    X(BuyPropRequest)                  \
    X(MissionSubmitRequest)            \
    X(MissionPrizeRequest)             \
    X(AddingRequest)

#define QUIZ_DECLARE_CODING(T)           \
    std::string ToJson(const T& record); \
    bool FromJson(const std::string& text, T& out, std::string* error = nullptr);
QUIZ_PLAYER_SERVICE_RECORDS(QUIZ_DECLARE_CODING)
#undef QUIZ_DECLARE_CODING

// The "/player/update" body: playerId always, each amount only when it is not 0, fight_result
// only when it is not -1 (1 won, 0 lost). {"playerId":42,"life":1} grants a point of strength.
std::string PlayerUpdateBody(std::int32_t playerId, std::int32_t life, std::int32_t coins,
                             std::int32_t scores, std::int32_t answer_count, std::int32_t correct_count,
                             std::int32_t fight_result);
