#pragma once
// What the reference services keep about players: the records and the one interface every
// storage back end implements (SQLite today, a database server next). The player service and the
// game server share one store in-process.
//
// Rules every back end keeps:
// - A change is durable once the call that made it returned success (or, inside Transact, once
//   Transact reported `committed`); nothing is ever reported stored that was not.
// - Reads never wait on a writer's transaction; writes are serialised.
// - The calls marked "queued" never block their caller on a lock or a disk write: the game server
//   calls them from its single io thread. Flush() waits until every queued write is done.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One player as stored. Robots are seeded players the game server plays for.
struct StoredPlayer {
    std::int32_t id = 0;
    std::string deviceid;
    std::string facebookid;
    std::string name;
    std::string icon;  // a built-in portrait name ("icon3", "robot2") or an absolute web address
    bool robot = false;
    std::int32_t coins = 0;
    std::int32_t life = 0;
    std::int64_t lifeDueAt = 0;  // unix seconds when the next point of strength is due; 0: none
    std::int32_t scores = 0;
    std::int32_t answer_count = 0;
    std::int32_t correct_count = 0;
    std::int32_t fight_count = 0;
    std::int32_t winning_count = 0;
    std::int32_t winning_streak_count = 0;
    std::int32_t max_winning_streak_count = 0;
    std::int32_t total_coins = 0;
    std::int32_t coins_max_rank = 0;   // best place ever in the gold ranking; 0: never ranked
    std::int32_t scores_max_rank = 0;  // best place ever in the score ranking; 0: never ranked
    std::int32_t status = 8;           // FriendsStatus as the game server last set it (8 offline)
};

struct StoredProp {
    std::int64_t id = 0;  // the stock row
    std::int32_t playerId = 0;
    std::int32_t propId = 0;
    std::int32_t count = 0;
};

struct StoredTask {
    std::int64_t id = 0;  // the player-task row
    std::int32_t playerId = 0;
    std::int32_t taskId = 0;
    std::int32_t progress = 0;
    bool gainreward = false;
};

struct StoredAchievement {
    std::int64_t id = 0;
    std::int32_t playerId = 0;
    std::int32_t achievementId = 0;
};

// A battle the game server ran to its end for one player, waiting for the player's report.
struct StoredBattle {
    std::int64_t id = 0;
    std::int32_t playerId = 0;
    std::int32_t level = 0;  // the ranked room's level (its row of the ranking table)
};

// Why a store call failed. DiskFull and Busy are the operator's business (and the client may try
// again later); Failed is anything else the back end reported.
enum class StoreFault { None, DiskFull, Busy, Failed };

struct TxResult {
    bool committed = false;               // the body asked to commit and the commit succeeded
    StoreFault fault = StoreFault::None;  // set when a statement or the commit failed
};

class PlayerStore {
  public:
    static constexpr std::int32_t kOffline = 8;  // FriendsStatus offline

    virtual ~PlayerStore() = default;

    // Runs `body` as one transaction: committed when it returns true and every statement in it
    // succeeded, rolled back otherwise. Calls from `body` itself see its changes; a nested call
    // joins the outer transaction.
    virtual TxResult Transact(const std::function<bool()>& body) = 0;
    bool InTransaction(const std::function<bool()>& body) { return Transact(body).committed; }

    // ---- players (the game server calls these in-process, on its io thread)
    virtual std::optional<StoredPlayer> GetPlayer(std::int32_t id) = 0;
    virtual std::vector<StoredPlayer> Robots() = 0;
    // Friends of `playerId`, ordered by id.
    virtual std::vector<StoredPlayer> Friends(std::int32_t playerId) = 0;
    virtual bool AreFriends(std::int32_t a, std::int32_t b) = 0;
    // Makes a and b friends of each other. False when either is unknown or a == b; true when
    // they already were friends.
    virtual bool AddFriendship(std::int32_t a, std::int32_t b) = 0;
    // Queued: the same, for the game server (checks the two players, then queues the write).
    virtual bool QueueFriendship(std::int32_t a, std::int32_t b) = 0;
    // Queued: the game server's view of a player (FriendsStatus); unknown ids are ignored.
    virtual void SetStatus(std::int32_t id, std::int32_t status) = 0;
    // Queued: the player's session ended without a goodbye (time-out); the player is offline.
    virtual void ResetPlayerStatus(std::int32_t id) = 0;
    // Queued: the game server ended a ranked battle of level `level` with `playerId` in it.
    virtual void RecordBattle(std::int32_t playerId, std::int32_t level) = 0;
    // Waits until every queued write is stored (or failed).
    virtual void Flush() = 0;

    // ---- players (the player service)
    virtual std::optional<StoredPlayer> FindGuestByDevice(const std::string& deviceid) = 0;
    virtual std::optional<StoredPlayer> FindByFacebook(const std::string& facebookid) = 0;
    // Stores a new player (its id is chosen here) and makes it friends with up to
    // `robotFriends` robots. Returns the stored record, or nothing when the insert failed.
    virtual std::optional<StoredPlayer> CreatePlayer(const StoredPlayer& initial, int robotFriends) = 0;
    // Writes every field of an existing player.
    virtual bool SavePlayer(const StoredPlayer& p) = 0;
    // Players ordered by scores, best first (ties: lower id first).
    virtual std::vector<StoredPlayer> TopByScores(int limit) = 0;
    // 1-based place of the player in the score / gold ranking (ties: lower id first); 0 for an
    // unknown player. Inside a transaction the player's own uncommitted change counts.
    virtual std::int32_t ScoresRank(std::int32_t id) = 0;
    virtual std::int32_t CoinsRank(std::int32_t id) = 0;

    // ---- strict sessions: the nonce the player's current session key was made from (the key
    // itself is never stored); empty when the player has none
    virtual bool SetSessionNonce(std::int32_t playerId, const std::string& nonce) = 0;
    virtual std::string SessionNonce(std::int32_t playerId) = 0;

    // ---- battles the game server ran
    // The oldest battle of the player not reported yet.
    virtual std::optional<StoredBattle> OpenBattle(std::int32_t playerId) = 0;
    // Marks the battle reported; false when it was already.
    virtual bool CloseBattle(std::int64_t battleId) = 0;

    // ---- items
    virtual std::vector<StoredProp> Props(std::int32_t playerId) = 0;
    // Adds `delta` to the player's stock of `propId` (creating the row); refused (nothing) when
    // the count would become negative.
    virtual std::optional<StoredProp> AddProp(std::int32_t playerId, std::int32_t propId,
                                              std::int32_t delta) = 0;

    // ---- daily tasks
    virtual std::vector<StoredTask> Tasks(std::int32_t playerId) = 0;
    // The player's row for `taskId`, created at progress 0 when missing.
    virtual std::optional<StoredTask> Task(std::int32_t playerId, std::int32_t taskId) = 0;
    virtual bool SaveTask(const StoredTask& t) = 0;
    // Forgets every task row of the player (a new day starts the tasks again).
    virtual bool ClearTasks(std::int32_t playerId) = 0;
    // The day (UTC, "YYYY-MM-DD") the player's task rows belong to; empty when never set.
    virtual std::string TaskDay(std::int32_t playerId) = 0;
    virtual bool SetTaskDay(std::int32_t playerId, const std::string& day) = 0;

    // ---- achievements
    virtual std::vector<StoredAchievement> Achievements(std::int32_t playerId) = 0;
    // Records an earned achievement once; true when it was new.
    virtual bool AddAchievement(std::int32_t playerId, std::int32_t achievementId) = 0;

    // ---- battle results reported by clients
    struct BattleResult {
        std::int32_t playerId = 0;
        std::int32_t result = 0;  // 1 won, 0 lost
        std::int32_t coins = 0;
        std::int32_t scores = 0;
        std::int32_t answer_count = 0;
        std::int32_t correct_count = 0;
    };
    virtual bool AddBattleResult(const BattleResult& r) = 0;
    virtual std::vector<BattleResult> BattleResults(std::int32_t playerId) = 0;

    // ---- uploaded log lines (the oldest are dropped beyond the store's cap)
    struct LogLine {
        std::int64_t id = 0;
        std::string kind;  // "info" or "error"
        std::string text;
    };
    virtual TxResult AddLogLine(const std::string& kind, const std::string& text) = 0;
    virtual std::vector<LogLine> LogLines() = 0;
};
