#pragma once
// The PostgreSQL back end of PlayerStore, for a deployment whose player-service instances (and
// its one game server) share a database server. Every statement is sent with bound parameters;
// nothing from a request is ever pasted into SQL. The schema is created and migrated here, under
// a lock, and its version kept in schema_version.
//
// Connections: reads outside a transaction take a connection of the reading pool for one
// statement, so they never wait behind a transaction's body; a transaction holds a connection of
// the writing pool until it ends, and every call of that thread meanwhile goes through it. A
// player read inside a transaction locks the player's row (SELECT ... FOR UPDATE), so the
// read-change-write of one player by two instances at once both count. The queued calls hand
// their write to the store's writer thread, as in the SQLite store. Ranking places are counted on
// the (scores DESC, id) and (coins DESC, id) indexes.
//
// The database URL may carry a password: it is never logged or shown.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/PlayerStore.h"
#include "server/StoreWriteQueue.h"

struct pg_conn;

class PgStore : public PlayerStore {
  public:
    PgStore();
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    struct Options {
        int readers = 8;   // connections for single reads
        int writers = 16;  // connections for transactions (the writer thread's among them)
        // Whether this process runs the deployment's game server: then every player's online
        // state starts offline at Open (a stop or a kill left states behind). Another instance
        // opening the shared database must leave them alone.
        bool resetsOnlineStates = true;
    };

    // Connects to `url` (postgresql://user[:password]@host:port/db[?...]), creating or migrating
    // the schema and seeding robots when there are none. Returns an error text (never the URL).
    std::optional<std::string> Open(const std::string& url, const Options& options);
    std::optional<std::string> Open(const std::string& url) { return Open(url, Options{}); }
    void Close();

    // The schema version this build creates and migrates to.
    static constexpr int kSchemaVersion = 1;

    bool Shared() const override { return true; }
    bool FirstSeen(const std::string& key, std::int32_t windowSeconds) override;

    TxResult Transact(const std::function<bool()>& body) override;
    using PlayerStore::InTransaction;

    std::optional<StoredPlayer> GetPlayer(std::int32_t id) override;
    std::vector<StoredPlayer> Robots() override;
    std::vector<StoredPlayer> Friends(std::int32_t playerId) override;
    bool AreFriends(std::int32_t a, std::int32_t b) override;
    bool AddFriendship(std::int32_t a, std::int32_t b) override;
    bool QueueFriendship(std::int32_t a, std::int32_t b) override;
    void SetStatus(std::int32_t id, std::int32_t status) override;
    void ResetPlayerStatus(std::int32_t id) override;
    void RecordBattle(std::int32_t playerId, std::int32_t level) override;
    void Flush() override;

    std::optional<StoredPlayer> FindGuestByDevice(const std::string& deviceid) override;
    std::optional<StoredPlayer> FindByFacebook(const std::string& facebookid) override;
    std::optional<StoredPlayer> CreatePlayer(const StoredPlayer& initial, int robotFriends) override;
    bool SavePlayer(const StoredPlayer& p) override;
    std::vector<StoredPlayer> TopByScores(int limit) override;
    std::int32_t ScoresRank(std::int32_t id) override;
    std::int32_t CoinsRank(std::int32_t id) override;

    bool SetSessionNonce(std::int32_t playerId, const std::string& nonce) override;
    std::string SessionNonce(std::int32_t playerId) override;

    std::optional<StoredBattle> OpenBattle(std::int32_t playerId) override;
    bool CloseBattle(std::int64_t battleId) override;

    std::vector<StoredProp> Props(std::int32_t playerId) override;
    std::optional<StoredProp> AddProp(std::int32_t playerId, std::int32_t propId, std::int32_t delta) override;

    std::vector<StoredTask> Tasks(std::int32_t playerId) override;
    std::optional<StoredTask> Task(std::int32_t playerId, std::int32_t taskId) override;
    bool SaveTask(const StoredTask& t) override;
    bool ClearTasks(std::int32_t playerId) override;
    std::string TaskDay(std::int32_t playerId) override;
    bool SetTaskDay(std::int32_t playerId, const std::string& day) override;

    std::vector<StoredAchievement> Achievements(std::int32_t playerId) override;
    bool AddAchievement(std::int32_t playerId, std::int32_t achievementId) override;

    bool AddBattleResult(const BattleResult& r) override;
    std::vector<BattleResult> BattleResults(std::int32_t playerId) override;

    TxResult AddLogLine(const std::string& kind, const std::string& text) override;
    std::vector<LogLine> LogLines() override;

    static constexpr std::int64_t kMaxLogLines = 100000;

    class Pool;  // connections of one kind (public for the statement helpers)

  private:
    // The connection of this thread's transaction on this store, or null.
    pg_conn* TxConn() const;
    bool Write(const std::function<bool()>& body) { return Transact(body).committed; }
    void Queue(std::function<void()> job) { writes_.Push(std::move(job)); }
    std::int32_t Place(const char* column, std::int32_t id);

    std::unique_ptr<Pool> readers_;
    std::unique_ptr<Pool> writers_;

    StoreWriteQueue writes_{*this};  // last: stopped before the rest goes
};

// Whether `where` names a database server (postgresql:// or postgres://) rather than a file.
bool IsDatabaseUrl(const std::string& where);
