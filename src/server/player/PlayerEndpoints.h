#pragma once
// The player endpoints of the reference player service: login, the player record, daily tasks,
// achievements, friends, items, the score ranking, abilities and the additive counter update.
// Each call takes what the HTTP layer received (an id from the path, or a POST body whose
// signature has already been verified) and returns the HTTP status and the JSON envelope
// {code, msg, data}. Refusals travel as HTTP 200 with a non-zero code, since the client reads
// the code only from a 200 answer; a store that cannot keep a change answers 503 (full disk,
// busy) or 500 with code kStoreFailed, and nothing in such an answer claims a change. Safe from
// any thread: every read-modify-write runs in one store transaction, and the reads first try
// without one (a read that finds something to store runs again as a write).
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "server/PlayerStore.h"
#include "server/player/PlayerTables.h"

// Starting values and limits of the economy (settings of a deployment).
struct PlayerRules {
    std::int32_t startCoins = 500;
    std::int32_t startLife = 5;
    std::int32_t maxLife = 5;
    std::int32_t lifeRefillSeconds = 300;  // one point of strength per this many seconds
    // A client's count-down may end a little before the service's clock reaches the due time.
    std::int32_t lifeDueSlackSeconds = 2;
    int robotFriends = 3;
    int rankListSize = 50;
    std::int32_t maxBattleAnswers = 100;  // questions one battle report may claim
};

// Envelope codes. 0 and -102 are the ones the client tells apart.
namespace PlayerCode {
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kBadRequest = -1;
constexpr std::int32_t kUnknownPlayer = -101;
constexpr std::int32_t kNotEnoughGold = -102;
constexpr std::int32_t kRefused = -103;  // not enough strength or items, task not done, ...
constexpr std::int32_t kStoreFailed = -104;  // the change could not be stored (full disk, ...)
}  // namespace PlayerCode

class PlayerEndpoints {
  public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    PlayerEndpoints(PlayerStore& store, PlayerTables tables, PlayerRules rules = {});

    // Seconds since the epoch; tests replace it to move time.
    void SetClock(std::function<std::int64_t()> nowSeconds);

    Answer Login(const std::string& body);
    // Binds a guest account to a Facebook id; `deviceid` must be the guest's own device id.
    Answer Bind(const std::string& facebookid, const std::string& playerid, const std::string& deviceid);
    Answer GetPlayer(const std::string& id);
    Answer GetMissions(const std::string& id);
    Answer SubmitMission(const std::string& body);
    Answer GainReward(const std::string& body);
    Answer GetAchievements(const std::string& id);
    Answer GetFriends(const std::string& id);
    Answer GetProps(const std::string& id);
    Answer BuyProp(const std::string& body);
    Answer UseProp(const std::string& body);
    Answer RankScores(const std::string& id);
    Answer GetAbility(const std::string& id);
    Answer Update(const std::string& body);

    const PlayerTables& tables() const { return tables_; }

  private:
    std::int64_t Now() const;
    std::string Today() const;
    // Grants the points of strength that came due; true when at least one was granted.
    bool Regenerate(StoredPlayer& p, std::int64_t now, std::int64_t slack) const;
    void StartLifeCountdown(StoredPlayer& p, std::int64_t now) const;
    // Brings the player's task rows to today's (a new day starts every task again).
    bool RollTaskDay(std::int32_t playerId);
    // Records the achievements the player's counters have reached.
    bool CheckAchievements(const StoredPlayer& p);
    // 1-based places in the score and gold rankings (0: not ranked).
    struct Places {
        std::int32_t scores = 0;
        std::int32_t coins = 0;
    };
    // Current places, with the best places ever stored when they improved.
    Places RefreshRanks(StoredPlayer& p);
    // The player's row for `taskId` as of today (rolling the task day first).
    std::optional<StoredTask> TodaysTask(std::int32_t playerId, std::int32_t taskId);
    nlohmann::ordered_json Record(StoredPlayer& p, bool withDevice);

    PlayerStore& store_;
    PlayerTables tables_;
    PlayerRules rules_;
    std::function<std::int64_t()> now_;
};
