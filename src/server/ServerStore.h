#pragma once
// The SQLite back end of PlayerStore: players (robots among them), friendships, items, daily
// tasks, achievements, battles, battle results and uploaded log lines. Every statement is prepared
// with bound parameters; nothing from a request is ever pasted into SQL.
//
// Concurrency: the database runs in WAL mode. Every thread reads through a connection of its own,
// so reads never wait for a writer; writes go through one connection, one transaction at a time.
// The queued calls (SetStatus, ResetPlayerStatus, RecordBattle, QueueFriendship) hand their write
// to the store's writer thread, so the game server's io thread never waits on an HTTP request's
// transaction. Ranking places come from an order kept in memory beside the table and changed at
// each commit, so a place costs a tree walk, not a count over all players.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/PlayerStore.h"
#include "server/StoreWriteQueue.h"

struct sqlite3;

class ServerStore : public PlayerStore {
  public:
    ServerStore();
    ~ServerStore() override;
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    // Opens (creating when needed) the database file; ":memory:" for a throw-away store (a
    // temporary file removed on Close). A new database is seeded with robot players; every
    // player's online state starts offline. Returns an error text on failure.
    // `vfs` names the SQLite file layer to use (empty: the system's); tests use it to put the
    // store on a failing disk.
    std::optional<std::string> Open(const std::string& file, const std::string& vfs = "");
    void Close();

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

    // Log lines kept at most; older ones are dropped.
    static constexpr std::int64_t kMaxLogLines = 100000;

  private:
    struct Ranking;
    // The connection for this thread: the writer's while this thread runs a write transaction,
    // else this thread's own reading connection.
    sqlite3* Conn();
    sqlite3* Reader();
    bool Writing() const { return writer_.load() == std::this_thread::get_id(); }
    // Runs `body` as a write (its own transaction unless this thread is inside one already).
    bool Write(const std::function<bool()>& body) { return Transact(body).committed; }
    void Touch(std::int32_t id);
    std::int32_t Place(bool scores, std::int32_t id);
    void Queue(std::function<void()> job) { writes_.Push(std::move(job)); }

    std::string path_;
    std::string vfs_;
    bool temporary_ = false;

    std::mutex writeMu_;  // held for the whole of one write transaction
    sqlite3* wdb_ = nullptr;
    std::atomic<std::thread::id> writer_{};
    int depth_ = 0;                     // nesting of the writer's transaction (under writeMu_)
    std::vector<std::int32_t> touched_; // players whose places may change at this commit

    std::mutex readersMu_;
    std::unordered_map<std::thread::id, sqlite3*> readers_;

    std::unique_ptr<Ranking> ranking_;

    StoreWriteQueue writes_{*this};  // last: stopped before the rest goes
};
