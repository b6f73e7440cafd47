#pragma once
// SQLite storage of the reference services: players (robots among them), friendships, items,
// daily tasks, achievements, battle results and uploaded log lines. Every statement is prepared
// with bound parameters; nothing from a request is ever pasted into SQL. Safe from any thread
// (one connection behind a mutex: the reference services serve a handful of players). The
// player service and the game server share one store in-process.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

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

class ServerStore {
  public:
    ServerStore() = default;
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    // Opens (creating when needed) the database file; ":memory:" for a throw-away store.
    // A new database is seeded with robot players. Returns an error text on failure.
    std::optional<std::string> Open(const std::string& file);

    // Runs `body` inside one transaction: committed when it returns true, rolled back when it
    // returns false. Other threads' store calls wait until it ends; calls from `body` itself
    // are fine.
    bool InTransaction(const std::function<bool()>& body);

    // ---- players (the game server calls these in-process)
    std::optional<StoredPlayer> GetPlayer(std::int32_t id);
    std::vector<StoredPlayer> Robots();
    // Friends of `playerId`, ordered by id.
    std::vector<StoredPlayer> Friends(std::int32_t playerId);
    bool AreFriends(std::int32_t a, std::int32_t b);
    // Makes a and b friends of each other. False when either is unknown or a == b; true when
    // they already were friends.
    bool AddFriendship(std::int32_t a, std::int32_t b);
    // The game server's view of a player (FriendsStatus); unknown ids are ignored.
    void SetStatus(std::int32_t id, std::int32_t status);

    // ---- players (the player service)
    std::optional<StoredPlayer> FindGuestByDevice(const std::string& deviceid);
    std::optional<StoredPlayer> FindByFacebook(const std::string& facebookid);
    // Stores a new player (its id is chosen here) and makes it friends with up to
    // `robotFriends` robots. Returns the stored record, or nothing when the insert failed.
    std::optional<StoredPlayer> CreatePlayer(const StoredPlayer& initial, int robotFriends);
    // Writes every field of an existing player.
    bool SavePlayer(const StoredPlayer& p);
    // Players ordered by scores, best first (ties: lower id first).
    std::vector<StoredPlayer> TopByScores(int limit);
    // 1-based place of the player in the score / gold ranking; 0 for an unknown player.
    std::int32_t ScoresRank(std::int32_t id);
    std::int32_t CoinsRank(std::int32_t id);

    // ---- items
    std::vector<StoredProp> Props(std::int32_t playerId);
    // Adds `delta` to the player's stock of `propId` (creating the row); refused (nothing) when
    // the count would become negative.
    std::optional<StoredProp> AddProp(std::int32_t playerId, std::int32_t propId, std::int32_t delta);

    // ---- daily tasks
    std::vector<StoredTask> Tasks(std::int32_t playerId);
    // The player's row for `taskId`, created at progress 0 when missing.
    std::optional<StoredTask> Task(std::int32_t playerId, std::int32_t taskId);
    bool SaveTask(const StoredTask& t);
    // Forgets every task row of the player (a new day starts the tasks again).
    void ClearTasks(std::int32_t playerId);
    // The day (UTC, "YYYY-MM-DD") the player's task rows belong to; empty when never set.
    std::string TaskDay(std::int32_t playerId);
    void SetTaskDay(std::int32_t playerId, const std::string& day);

    // ---- achievements
    std::vector<StoredAchievement> Achievements(std::int32_t playerId);
    // Records an earned achievement once; true when it was new.
    bool AddAchievement(std::int32_t playerId, std::int32_t achievementId);

    // ---- battle results reported by clients
    struct BattleResult {
        std::int32_t playerId = 0;
        std::int32_t result = 0;  // 1 won, 0 lost
        std::int32_t coins = 0;
        std::int32_t scores = 0;
        std::int32_t answer_count = 0;
        std::int32_t correct_count = 0;
    };
    void AddBattleResult(const BattleResult& r);
    std::vector<BattleResult> BattleResults(std::int32_t playerId);

    // ---- uploaded log lines
    struct LogLine {
        std::int64_t id = 0;
        std::string kind;  // "info" or "error"
        std::string text;
    };
    void AddLogLine(const std::string& kind, const std::string& text);
    std::vector<LogLine> LogLines();

  private:
    std::recursive_mutex mu_;  // guards db_; held across a whole InTransaction
    sqlite3* db_ = nullptr;
};
