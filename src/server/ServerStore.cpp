/*
 * Stores players, friendships, stock, tasks, battles and log lines in one SQLite file, with many
 * readers and one writer at a time. Reads run on a connection owned by the calling thread. Changes
 * go through the single writing connection under writeMu_, inside a transaction that nests by
 * savepoints. Statement failures collect in a thread-local code, and Transact turns that code into
 * a rollback and a StoreFault. Places in the rankings come from an in-memory order that Open loads
 * and each outermost commit updates for the touched players. Open must succeed before other calls
 * can reach data.
 */
#include "server/ServerStore.h"

#include <sqlite3.h>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "engine/DebugLog.h"

namespace {

// The first failure of a statement on this thread since the current transaction began.
thread_local int tFaultRc = SQLITE_OK;

// The low eight bits are the primary code of an extended result code, so finer variants fall into
// the same case: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
StoreFault FaultOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
            return StoreFault::None;
        case SQLITE_FULL:
            return StoreFault::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFault::Busy;
        default:
            return StoreFault::Failed;
    }
}

// A failing store logs once per cause: a full disk fails every write, and the log must not fill
// what is left of it. A commit that succeeds again lets each cause be logged anew.
std::mutex gFaultLogMu;
// Holds primary codes, and is shared by all threads, unlike tFaultRc.
std::set<int> gFaultsLogged;

// Does two separate jobs: it keeps the fault for Transact to judge, and it logs it if the cause is
// new. Keeping comes first because a cause already logged returns early.
void NoteFault(sqlite3* db, int rc) {
    // Only the first code is kept, since later failures in the same transaction are often mere
    // consequences of it.
    if (tFaultRc == SQLITE_OK) tFaultRc = rc;
    std::scoped_lock lock(gFaultLogMu);
    if (!gFaultsLogged.insert(rc & 0xff).second) return;
    DebugLog::LogError(std::string("server store: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) +
                       " (further failures of this kind are not logged until a write succeeds)");
}

// Transact calls this after an outermost COMMIT; releasing a savepoint proves nothing about the
// disk and does not count.
void FaultsCleared() {
    std::scoped_lock lock(gFaultLogMu);
    gFaultsLogged.clear();
}

// One prepared statement with bound parameters; finalised when it goes out of scope.
class Stmt {
  public:
    // Prepares `sql` and binds `args` to ?1, ?2, ... in order.
    template <class... Args>
    Stmt(sqlite3* db, const std::string& sql, const Args&... args) : db_(db) {
        // Reader() gives null when it has no connection to offer. The statement then stays
        // unprepared and the fault is recorded as SQLITE_MISUSE, which FaultOf maps to Failed; the
        // log text comes from sqlite3_errstr because there is no connection to ask.
        if (!db_) {
            NoteFault(nullptr, SQLITE_MISUSE);
        } else if (int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr); rc != SQLITE_OK) {
            NoteFault(db_, rc);
            st_ = nullptr;
        }
        // The comma fold runs left to right, so the first argument gets ?1, the second ?2 and so
        // on. With no arguments it expands to nothing and leaves i unused.
        [[maybe_unused]] int i = 0;
        (Bind(++i, args), ...);
    }
    // SQLite refuses to close a connection that still has unfinalised statements, so no Stmt may
    // outlive its connection.
    ~Stmt() {
        if (st_) sqlite3_finalize(st_);
    }
    // A copy would finalise the same sqlite3_stmt twice.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return st_ != nullptr; }
    // Binding does nothing on an unprepared statement. Call sites therefore need no check after
    // construction: Row() and Run() report false and the fault is already noted.
    Stmt& Bind(int i, std::int64_t v) {
        if (st_) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Stmt& Bind(int i, std::int32_t v) { return Bind(i, static_cast<std::int64_t>(v)); }
    Stmt& Bind(int i, bool v) { return Bind(i, static_cast<std::int64_t>(v ? 1 : 0)); }
    Stmt& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because the string may be a
        // temporary that is gone before the statement is stepped.
        if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Needed for literals and RobotSeed names: without this overload a char pointer would convert
    // to bool in preference to std::string, and the number 1 would be stored.
    Stmt& Bind(int i, const char* v) { return Bind(i, std::string(v)); }
    // A row is ready to read.
    bool Row() {
        // False means either no more rows or a failure. The caller cannot tell them apart from the
        // result, but a failure is noted in tFaultRc and so makes a surrounding Transact roll
        // back.
        if (!st_) return false;
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) NoteFault(db_, rc);
        return false;
    }
    // Runs a statement that returns no rows.
    bool Run() {
        if (!st_) return false;
        int rc = sqlite3_step(st_);
        // One step is enough for a statement run for its effect; a row that happens to come back
        // also counts as success.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        NoteFault(db_, rc);
        return false;
    }
    // Runs a statement meant to change exactly one row.
    bool RunOne() { return Run() && sqlite3_changes(db_) == 1; }
    // The first row read by `read`, or nothing.
    template <class Read>
    auto One(Read read) -> std::optional<decltype(read(*this))> {
        // The statement stays on its first row until it is finalised. Callers use temporaries, so
        // it ends with the full expression and does not hold a read snapshot open.
        if (Row()) return read(*this);
        return std::nullopt;
    }
    // Every row, each read by `read`.
    template <class Read>
    auto All(Read read) -> std::vector<decltype(read(*this))> {
        std::vector<decltype(read(*this))> out;
        while (Row()) out.push_back(read(*this));
        return out;
    }
    std::int64_t Int64(int col) { return sqlite3_column_int64(st_, col); }
    std::int32_t Int(int col) { return static_cast<std::int32_t>(sqlite3_column_int64(st_, col)); }
    std::string Text(int col) {
        // The text must be fetched before sqlite3_column_bytes, which then gives the length of
        // that very form of the value. An SQL NULL becomes an empty string.
        const unsigned char* t = sqlite3_column_text(st_, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string();
    }

  private:
    // Borrowed, not owned; kept for error texts and for sqlite3_changes.
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The order is a contract with ReadPlayer, which reads by position from 0 (id) to 19 (status). A
// new column has to be added at the same place in both. task_day is left out on purpose of the
// list's users: it has its own calls.
constexpr const char* kPlayerColumns =
    "id, deviceid, facebookid, name, icon, robot, coins, life, life_due_at, scores, answer_count,"
    " correct_count, fight_count, winning_count, winning_streak_count, max_winning_streak_count,"
    " total_coins, coins_max_rank, scores_max_rank, status";

StoredPlayer ReadPlayer(Stmt& s) {
    StoredPlayer p;
    p.id = s.Int(0);
    p.deviceid = s.Text(1);
    p.facebookid = s.Text(2);
    p.name = s.Text(3);
    p.icon = s.Text(4);
    p.robot = s.Int(5) != 0;
    p.coins = s.Int(6);
    p.life = s.Int(7);
    p.lifeDueAt = s.Int64(8);
    p.scores = s.Int(9);
    p.answer_count = s.Int(10);
    p.correct_count = s.Int(11);
    p.fight_count = s.Int(12);
    p.winning_count = s.Int(13);
    p.winning_streak_count = s.Int(14);
    p.max_winning_streak_count = s.Int(15);
    p.total_coins = s.Int(16);
    p.coins_max_rank = s.Int(17);
    p.scores_max_rank = s.Int(18);
    p.status = s.Int(19);
    return p;
}

// `tail` is pasted into the SQL as it stands, so values belong in ?N placeholders and not in the
// text.
std::string PlayerSelect(const char* tail) {
    return std::string("SELECT ") + kPlayerColumns + " FROM players " + tail;
}

// Binds the fields a player's owner may change to ?2 .. ?19, in the order of kPlayerColumns
// after id and robot (?1 is left to the caller).
void BindPlayerFields(Stmt& s, const StoredPlayer& p) {
    // Skipping robot shifts the numbering: deviceid is column 1 but ?2, while coins, after the
    // gap, is column 6 and also ?6. The SQL in CreatePlayer and SavePlayer must keep these
    // numbers; ?1 is robot in the first and id in the second.
    s.Bind(2, p.deviceid)
        .Bind(3, p.facebookid)
        .Bind(4, p.name)
        .Bind(5, p.icon)
        .Bind(6, p.coins)
        .Bind(7, p.life)
        .Bind(8, p.lifeDueAt)
        .Bind(9, p.scores)
        .Bind(10, p.answer_count)
        .Bind(11, p.correct_count)
        .Bind(12, p.fight_count)
        .Bind(13, p.winning_count)
        .Bind(14, p.winning_streak_count)
        .Bind(15, p.max_winning_streak_count)
        .Bind(16, p.total_coins)
        .Bind(17, p.coins_max_rank)
        .Bind(18, p.scores_max_rank)
        .Bind(19, p.status);
}

// The column order must match the field order of StoredProp, because ReadProp fills the struct by
// position.
constexpr const char* kPropSelect = "SELECT id, player_id, prop_id, count FROM player_props ";
StoredProp ReadProp(Stmt& s) {
    return {s.Int64(0), s.Int(1), s.Int(2), s.Int(3)};
}

// As with the items, column order equals the field order of StoredTask. gainreward is kept as 0 or
// 1.
constexpr const char* kTaskSelect = "SELECT id, player_id, task_id, progress, gainreward FROM player_tasks ";
StoredTask ReadTask(Stmt& s) {
    return {s.Int64(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4) != 0};
}

// Robots the game server fills rooms with; their scores spread over the ranking levels so the
// ranking shows a podium and a list from the first start.
struct RobotSeed {
    const char* name;
    std::int32_t scores;
    std::int32_t coins;
};
// Used only when the database holds no robot at all, so an edit here does not reach a database
// that has been seeded already. On a new file the ids follow this order, best score first.
constexpr RobotSeed kRobots[] = {
    {"Ava", 1820, 5200},  {"Liam", 1610, 4300}, {"Mia", 1490, 3900},  {"Noah", 1275, 3100},
    {"Emma", 1120, 2800}, {"Leo", 980, 2500},   {"Sofia", 860, 2200}, {"Kenji", 740, 1900},
    {"Yuna", 620, 1700},  {"Omar", 540, 1500},  {"Lena", 460, 1300},  {"Hugo", 390, 1100},
    {"Aiko", 320, 950},   {"Ravi", 260, 800},   {"Chloe", 210, 700},  {"Mateo", 160, 600},
    {"Hana", 120, 500},   {"Ivan", 80, 400},    {"Zoe", 40, 300},     {"Minjun", 10, 200},
};

}  // namespace

// ---------------------------------------------------------------- the ranking order

// Every player's place by scores and by gold (ties: lower id first), as the committed table
// holds them. Guarded by its own mutex, held for a tree walk only.
struct ServerStore::Ranking {
    using Key = std::pair<std::int64_t, std::int32_t>;  // (-value, id): best first
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    // Put, Erase and Place do not lock this themselves; that is left to the caller.
    std::mutex mu;
    Tree scores, coins;
    // The values the two trees are keyed by at present. Removing an entry needs its exact old key,
    // so this map and both trees must change together.
    std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> values;  // id -> scores, coins

    // The old keys go first; otherwise a player rising from 100 to 120 would stand in the tree
    // twice, as (-120, id) and (-100, id), and push everyone below one place down.
    void Put(std::int32_t id, std::int32_t s, std::int32_t c) {
        Erase(id);
        // Negating puts the highest value first in an ascending tree, and the id then settles
        // ties. Widening comes before the minus because the negated smallest 32-bit value does not
        // fit in 32 bits.
        scores.insert({-static_cast<std::int64_t>(s), id});
        coins.insert({-static_cast<std::int64_t>(c), id});
        values[id] = {s, c};
    }
    void Erase(std::int32_t id) {
        auto it = values.find(id);
        if (it == values.end()) return;
        scores.erase({-static_cast<std::int64_t>(it->second.first), id});
        coins.erase({-static_cast<std::int64_t>(it->second.second), id});
        values.erase(it);
    }
    // The place `id` has, or would have with `value` (its committed entry set aside).
    std::int32_t Place(bool byScores, std::int32_t id, std::optional<std::int32_t> value) {
        // Without `value` this is the committed place, or 0 for an unknown id. With one, it is the
        // place the player would take among the others' committed values.
        Tree& t = byScores ? scores : coins;
        auto it = values.find(id);
        if (!value) {
            if (it == values.end()) return 0;
            value = byScores ? it->second.first : it->second.second;
        }
        Key key{-static_cast<std::int64_t>(*value), id};
        // order_of_key counts the keys strictly before this one, so adding 1 gives a 1-based
        // place.
        auto before = static_cast<std::int64_t>(t.order_of_key(key));
        // The player's own committed entry must not count against it. Say ids 1, 2 and 3 hold 100,
        // 90 and 80, and id 1 drops to 85: (-100,1) and (-90,2) lie before (-85,1), the first is
        // its own old key, so 2 becomes 1 and the place is 2. If id 3 rises to 95 instead, its old
        // key lies behind the new one and nothing is taken off.
        if (it != values.end()) {
            Key old{-static_cast<std::int64_t>(byScores ? it->second.first : it->second.second), id};
            if (old < key) --before;
        }
        return static_cast<std::int32_t>(before + 1);
    }
};

// ---------------------------------------------------------------- opening and closing

ServerStore::ServerStore() : ranking_(std::make_unique<Ranking>()) {}

ServerStore::~ServerStore() {
    Close();
}

namespace {

sqlite3* OpenConnection(const std::string& path, const std::string& vfs, bool reader, std::string& err) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking per connection, so two threads must not use one
    // connection at once. Reader() ensures this by giving connections out per thread, and writeMu_
    // guards the writing one.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        vfs.empty() ? nullptr : vfs.c_str()) != SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands back a handle even when opening fails, and it must be closed after
        // its error text has been copied.
        if (db) sqlite3_close(db);
        return nullptr;
    }
    // A locked database is retried for up to 5000 ms before SQLITE_BUSY comes back.
    sqlite3_busy_timeout(db, 5000);
    // Pages are read through a shared mapping, so the many reading connections (one per worker
    // thread) do not each warm a cache of their own.
    sqlite3_exec(db,
                 reader ? "PRAGMA query_only=1; PRAGMA mmap_size=1073741824;"
                        : "PRAGMA foreign_keys=ON; PRAGMA mmap_size=1073741824;",
                 nullptr, nullptr, nullptr);
    return db;
}

}  // namespace

// Returns nothing on success and an error text otherwise. It may be called again on an open store,
// which is closed first.
std::optional<std::string> ServerStore::Open(const std::string& file, const std::string& vfs) {
    // Must come before the lock below, because Close takes writeMu_ itself.
    Close();
    std::scoped_lock lock(writeMu_);
    vfs_ = vfs;
    temporary_ = file == ":memory:";
    if (temporary_) {
        // Every thread reads through a connection of its own, which an in-memory database does
        // not allow: a throw-away store is a file of its own in the temporary folder.
        static std::atomic<int> serial{0};
        // The process id separates processes and the serial separates stores within one process.
        path_ = (std::filesystem::temp_directory_path() /
                 ("quizstore-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".db"))
                    .string();
        // A file left by an earlier process with the same id would otherwise be opened as this
        // store's data.
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + ext);
    } else {
        path_ = file;
    }
    std::string err;
    wdb_ = OpenConnection(path_, vfs_, false, err);
    if (!wdb_) return "cannot open database " + file + ": " + err;
    // Runs on every open. IF NOT EXISTS leaves existing tables as they are, so a column added to a
    // CREATE TABLE here does not appear in older databases. The REFERENCES clauses take effect
    // through foreign_keys=ON, which OpenConnection sets on the writing connection.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"  // WAL stays consistent; a crash may lose only the last commits
        "CREATE TABLE IF NOT EXISTS log_lines("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, text TEXT NOT NULL,"
        "  at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "CREATE TABLE IF NOT EXISTS players("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  deviceid TEXT NOT NULL DEFAULT '', facebookid TEXT NOT NULL DEFAULT '',"
        "  name TEXT NOT NULL DEFAULT '', icon TEXT NOT NULL DEFAULT '',"
        "  robot INTEGER NOT NULL DEFAULT 0, coins INTEGER NOT NULL DEFAULT 0,"
        "  life INTEGER NOT NULL DEFAULT 0, life_due_at INTEGER NOT NULL DEFAULT 0,"
        "  scores INTEGER NOT NULL DEFAULT 0, answer_count INTEGER NOT NULL DEFAULT 0,"
        "  correct_count INTEGER NOT NULL DEFAULT 0, fight_count INTEGER NOT NULL DEFAULT 0,"
        "  winning_count INTEGER NOT NULL DEFAULT 0, winning_streak_count INTEGER NOT NULL DEFAULT 0,"
        "  max_winning_streak_count INTEGER NOT NULL DEFAULT 0, total_coins INTEGER NOT NULL DEFAULT 0,"
        "  coins_max_rank INTEGER NOT NULL DEFAULT 0, scores_max_rank INTEGER NOT NULL DEFAULT 0,"
        "  status INTEGER NOT NULL DEFAULT 8, task_day TEXT NOT NULL DEFAULT '');"
        "CREATE INDEX IF NOT EXISTS players_device ON players(deviceid);"
        "CREATE INDEX IF NOT EXISTS players_facebook ON players(facebookid);"
        "CREATE INDEX IF NOT EXISTS players_scores ON players(scores DESC, id);"
        "CREATE TABLE IF NOT EXISTS friendships("
        "  player_id INTEGER NOT NULL REFERENCES players(id),"
        "  friend_id INTEGER NOT NULL REFERENCES players(id), PRIMARY KEY(player_id, friend_id));"
        "CREATE TABLE IF NOT EXISTS player_props("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),"
        "  prop_id INTEGER NOT NULL, count INTEGER NOT NULL CHECK(count >= 0),"
        "  UNIQUE(player_id, prop_id));"
        "CREATE TABLE IF NOT EXISTS player_tasks("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),"
        "  task_id INTEGER NOT NULL, progress INTEGER NOT NULL CHECK(progress >= 0),"
        "  gainreward INTEGER NOT NULL DEFAULT 0, UNIQUE(player_id, task_id));"
        "CREATE TABLE IF NOT EXISTS player_achievements("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),"
        "  achievement_id INTEGER NOT NULL, at INTEGER NOT NULL DEFAULT (strftime('%s','now')),"
        "  UNIQUE(player_id, achievement_id));"
        "CREATE TABLE IF NOT EXISTS battle_results("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),"
        "  result INTEGER NOT NULL, coins INTEGER NOT NULL, scores INTEGER NOT NULL,"
        "  answer_count INTEGER NOT NULL, correct_count INTEGER NOT NULL,"
        "  at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "CREATE TABLE IF NOT EXISTS battles("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),"
        "  level INTEGER NOT NULL, reported INTEGER NOT NULL DEFAULT 0,"
        "  at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "CREATE INDEX IF NOT EXISTS battles_open ON battles(player_id, reported, id);"
        "CREATE TABLE IF NOT EXISTS sessions("
        "  player_id INTEGER PRIMARY KEY REFERENCES players(id), nonce TEXT NOT NULL);"
        // Nobody is online before the game server says so: a stop or a kill left states behind.
        "UPDATE players SET status = 8 WHERE robot = 0 AND status <> 8;";
    char* msg = nullptr;
    if (sqlite3_exec(wdb_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        err = msg ? msg : "unknown error";
        // The message belongs to SQLite and is freed only after its text has been copied into err.
        sqlite3_free(msg);
        sqlite3_close(wdb_);
        wdb_ = nullptr;
        return "cannot create tables in " + file + ": " + err;
    }
    {
        // Rebuilt from nothing, since the same object may have held another file before. From here
        // on Transact keeps it in step, player by player.
        std::scoped_lock rl(ranking_->mu);
        ranking_->scores.clear();
        ranking_->coins.clear();
        ranking_->values.clear();
        Stmt all(wdb_, "SELECT id, scores, coins FROM players");
        while (all.Row()) ranking_->Put(all.Int(0), all.Int(1), all.Int(2));
    }
    // Started once the tables exist. Open still holds writeMu_, so a write passing through
    // Transact on another thread waits until the seeding below is over.
    writes_.Start();
    Stmt count(wdb_, "SELECT COUNT(*) FROM players WHERE robot = 1");
    // If the count cannot be read, this is false and no robots are added, which avoids seeding a
    // second set.
    const bool needRobots = count.Row() && count.Int(0) == 0;
    if (!needRobots) return std::nullopt;
    // Open already holds writeMu_, which Transact would take, so the seeding opens its transaction
    // by hand and sets writer_ and depth_ just as Transact does. Both are put back after the
    // COMMIT or ROLLBACK.
    writer_ = std::this_thread::get_id();
    ++depth_;
    bool seeded = Stmt(wdb_, "BEGIN IMMEDIATE").Run();
    int n = 0;
    for (const auto& r : kRobots) {
        if (!seeded) break;
        // Career figures in proportion to the score, so a robot's profile reads like a player's.
        std::int32_t fights = r.scores / 12 + 6;
        // Ava with 1820 points gets 1820 / 12 + 6 = 157 fights and 1570 answers, of which 942 are
        // correct, with 78 + 18 = 96 wins and a best streak of 1 + 6 = 7. The 6 added to the
        // fights gives even the lowest robot, with 10 points, 6 fights and 3 wins.
        std::int32_t answers = fights * 10;
        // The portraits cycle through robot1 to robot4. The status written here survives later
        // opens, because the reset at the end of the schema skips robots.
        Stmt ins(wdb_,
                 "INSERT INTO players(name, icon, robot, coins, life, scores, status, fight_count,"
                 " winning_count, answer_count, correct_count, total_coins, max_winning_streak_count)"
                 " VALUES(?1, ?2, 1, ?3, 5, ?4, 4, ?5, ?6, ?7, ?8, ?9, ?10)",
                 r.name, "robot" + std::to_string(n % 4 + 1), r.coins, r.scores, fights,
                 fights / 2 + r.scores / 100, answers, answers * 3 / 5, r.coins * 2, 1 + r.scores / 300);
        seeded = ins.Run();
        if (seeded)
            ranking_->Put(static_cast<std::int32_t>(sqlite3_last_insert_rowid(wdb_)), r.scores, r.coins);
        ++n;
    }
    // The robots are stored all together or not at all. After a failure the count is still 0, so
    // the next Open tries again.
    seeded = seeded && Stmt(wdb_, "COMMIT").Run();
    if (!seeded) Stmt(wdb_, "ROLLBACK").Run();
    --depth_;
    writer_ = std::thread::id();
    if (!seeded) return "cannot seed robot players in " + file;
    return std::nullopt;
}

// Ends the queue, then the reading connections, then the writing one, and removes a temporary file
// last. No other thread may be inside a read meanwhile, because every thread's connection is
// closed here.
void ServerStore::Close() {
    // Comes before writeMu_ is taken: a queued write that goes through Transact needs that lock to
    // finish.
    writes_.Stop();
    std::scoped_lock lock(writeMu_);
    {
        std::scoped_lock rl(readersMu_);
        for (auto& [id, db] : readers_) sqlite3_close(db);
        // A thread that reads after a new Open must not find its closed handle here.
        readers_.clear();
    }
    if (wdb_) sqlite3_close(wdb_);
    // A null wdb_ is how Transact recognises a closed store; it then answers Failed without
    // running the body.
    wdb_ = nullptr;
    if (temporary_) {
        std::error_code ec;
        // The error_code form does not throw, which matters because the destructor comes through
        // here.
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + ext, ec);
        temporary_ = false;
    }
}

// Gives each thread one connection, opened at its first read and kept until Close, even if the
// thread ends sooner. Null when nothing was ever opened or opening fails; Stmt turns that into a
// noted fault.
sqlite3* ServerStore::Reader() {
    const auto self = std::this_thread::get_id();
    std::scoped_lock lock(readersMu_);
    if (auto it = readers_.find(self); it != readers_.end()) return it->second;
    if (path_.empty()) return nullptr;
    std::string err;
    sqlite3* db = OpenConnection(path_, vfs_, true, err);
    if (!db) {
        DebugLog::LogError("server store: cannot open a reading connection: " + err);
        return nullptr;
    }
    readers_[self] = db;
    return db;
}

// This choice is what lets calls inside a transaction see their own uncommitted changes: they read
// through the writing connection, while other threads see committed data only.
sqlite3* ServerStore::Conn() {
    return Writing() ? wdb_ : Reader();
}

// ---------------------------------------------------------------- transactions

TxResult ServerStore::Transact(const std::function<bool()>& body) {
    // The thread already holds writeMu_ here, so this branch must not lock it again. A body that
    // returns false without a fault loses only its own changes, and the outer transaction may go
    // on.
    if (Writing()) {
        // Nested: a savepoint inside the outer transaction.
        const std::string name = "sp" + std::to_string(depth_);
        // The depth makes the names distinct: the outermost transaction sets it to 1, so the first
        // nested call uses sp1 and one inside that uses sp2.
        if (!Stmt(wdb_, "SAVEPOINT " + name).Run()) return {false, FaultOf(tFaultRc)};
        ++depth_;
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            --depth_;
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE
            // after it takes it off.
            Stmt(wdb_, "ROLLBACK TO " + name).Run();
            Stmt(wdb_, "RELEASE " + name).Run();
            throw;
        }
        --depth_;
        // tFaultRc is not cleared on the way out. Once a statement has failed in a nested call,
        // the outermost transaction rolls back too, even if its body ignores the result and
        // returns true.
        if (ok && tFaultRc == SQLITE_OK && Stmt(wdb_, "RELEASE " + name).Run())
            return {true, StoreFault::None};
        Stmt(wdb_, "ROLLBACK TO " + name).Run();
        Stmt(wdb_, "RELEASE " + name).Run();
        return {false, FaultOf(tFaultRc)};
    }
    std::unique_lock lock(writeMu_);
    if (!wdb_) return {false, StoreFault::Failed};
    // An earlier failed read on this thread may have left a code behind, which would doom this
    // transaction.
    tFaultRc = SQLITE_OK;
    touched_.clear();
    writer_ = std::this_thread::get_id();
    depth_ = 1;
    // Resets the writer marks on every way out, exceptions included. It is declared after `lock`
    // and so destroyed before it: the marks are cleared while the mutex is still held and cannot
    // wipe those of the next writer.
    struct Leave {
        ServerStore& s;
        ~Leave() {
            s.depth_ = 0;
            s.writer_ = std::thread::id();
        }
    } leave{*this};
    // IMMEDIATE takes SQLite's write lock now, so a busy database is reported before the body has
    // run rather than in the middle of it.
    if (!Stmt(wdb_, "BEGIN IMMEDIATE").Run()) return {false, FaultOf(tFaultRc)};
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        Stmt(wdb_, "ROLLBACK").Run();
        throw;
    }
    // Saved so that a failing ROLLBACK cannot change the answer. When the body merely declines,
    // the result is `committed` false with fault None.
    const int bodyRc = tFaultRc;
    if (!ok || bodyRc != SQLITE_OK) {
        // SQLite ends the transaction by itself after some errors, such as a full disk. Autocommit
        // is then on again, and a further ROLLBACK would fail and be logged as a fault of its own.
        if (!sqlite3_get_autocommit(wdb_)) Stmt(wdb_, "ROLLBACK").Run();
        tFaultRc = bodyRc;
        return {false, FaultOf(bodyRc)};
    }
    if (!Stmt(wdb_, "COMMIT").Run()) {
        const int rc = tFaultRc;
        if (!sqlite3_get_autocommit(wdb_)) Stmt(wdb_, "ROLLBACK").Run();
        // Falls back to SQLITE_ERROR so that a failed commit is not reported with fault None.
        return {false, FaultOf(rc == SQLITE_OK ? SQLITE_ERROR : rc)};
    }
    FaultsCleared();
    // The order follows what is committed now; this thread still holds the write lock, so nobody
    // else changes these rows meanwhile.
    if (!touched_.empty()) {
        // A player saved several times in one transaction is read back and placed once.
        std::sort(touched_.begin(), touched_.end());
        touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
        std::vector<std::pair<std::int32_t, std::optional<std::pair<std::int32_t, std::int32_t>>>> now;
        // The committed rows are read again instead of trusting values noted during the body. An
        // id touched inside a savepoint that was rolled back thus gets its old values, or is
        // erased if its row never came to be.
        for (auto id : touched_) {
            Stmt s(wdb_, "SELECT scores, coins FROM players WHERE id = ?1", id);
            now.push_back({id, s.One([](Stmt& r) { return std::pair{r.Int(0), r.Int(1)}; })});
        }
        // Locked only after the queries are done, so threads asking for a rank do not wait for
        // SQL.
        std::scoped_lock rl(ranking_->mu);
        for (auto& [id, v] : now) {
            if (v)
                ranking_->Put(id, v->first, v->second);
            else
                ranking_->Erase(id);
        }
        touched_.clear();
    }
    tFaultRc = SQLITE_OK;
    return {true, StoreFault::None};
}

// Marks a player whose scores or coins may change. Every write to those columns, and every new
// player, needs this call, or the ranking keeps the old place until the next Open. Outside a
// transaction it does nothing.
void ServerStore::Touch(std::int32_t id) {
    if (Writing()) touched_.push_back(id);
}

// ---------------------------------------------------------------- the writer queue

void ServerStore::Flush() {
    writes_.Flush();
}

// ---------------------------------------------------------------- players

std::optional<StoredPlayer> ServerStore::GetPlayer(std::int32_t id) {
    return Stmt(Conn(), PlayerSelect("WHERE id = ?1"), id).One(ReadPlayer);
}

std::vector<StoredPlayer> ServerStore::Robots() {
    return Stmt(Conn(), PlayerSelect("WHERE robot = 1 ORDER BY id")).All(ReadPlayer);
}

std::vector<StoredPlayer> ServerStore::Friends(std::int32_t playerId) {
    return Stmt(Conn(),
                PlayerSelect(
                    "WHERE id IN (SELECT friend_id FROM friendships WHERE player_id = ?1) ORDER BY id"),
                playerId)
        .All(ReadPlayer);
}

// One direction is enough to ask, because AddFriendship stores both.
bool ServerStore::AreFriends(std::int32_t a, std::int32_t b) {
    return Stmt(Conn(), "SELECT 1 FROM friendships WHERE player_id = ?1 AND friend_id = ?2", a, b).Row();
}

bool ServerStore::AddFriendship(std::int32_t a, std::int32_t b) {
    if (a == b) return false;
    return Write([&] {
        // Checking first turns an unknown player into a plain refusal. Leaving it to the foreign
        // key would record a fault and so roll back an outer transaction as well.
        if (!GetPlayer(a) || !GetPlayer(b)) return false;
        const char* link = "INSERT OR IGNORE INTO friendships(player_id, friend_id) VALUES(?1, ?2)";
        // OR IGNORE lets a pair that is already linked pass as success.
        return Stmt(wdb_, link, a, b).Run() && Stmt(wdb_, link, b, a).Run();
    });
}

bool ServerStore::QueueFriendship(std::int32_t a, std::int32_t b) {
    // The checks use the caller's own connection. True means the write was queued, not that it is
    // stored.
    if (a == b || !GetPlayer(a) || !GetPlayer(b)) return false;
    // The ids are captured by value because the write runs after this call has returned.
    Queue([this, a, b] { AddFriendship(a, b); });
    return true;
}

void ServerStore::SetStatus(std::int32_t id, std::int32_t status) {
    // An UPDATE that matches no row still succeeds, which is how unknown ids are ignored. No Touch
    // is needed, as the status plays no part in the rankings.
    Queue(
        [this, id, status] { Stmt(wdb_, "UPDATE players SET status = ?2 WHERE id = ?1", id, status).Run(); });
}

void ServerStore::ResetPlayerStatus(std::int32_t id) {
    SetStatus(id, kOffline);
}

void ServerStore::RecordBattle(std::int32_t playerId, std::int32_t level) {
    // Selecting from players makes an unknown id or a robot insert nothing, with no foreign key
    // error. The new row starts with reported = 0, which is what OpenBattle looks for.
    Queue([this, playerId, level] {
        Stmt(wdb_,
             "INSERT INTO battles(player_id, level) SELECT id, ?2 FROM players WHERE id = ?1 AND robot = 0",
             playerId, level)
            .Run();
    });
}

std::optional<StoredPlayer> ServerStore::FindGuestByDevice(const std::string& deviceid) {
    // A player with a facebookid is not a guest, even on the same device. The index on deviceid is
    // not unique, so the lowest id decides between several.
    return Stmt(Conn(),
                PlayerSelect("WHERE deviceid = ?1 AND facebookid = '' AND robot = 0 ORDER BY id LIMIT 1"),
                deviceid)
        .One(ReadPlayer);
}

std::optional<StoredPlayer> ServerStore::FindByFacebook(const std::string& facebookid) {
    return Stmt(Conn(), PlayerSelect("WHERE facebookid = ?1 AND robot = 0 ORDER BY id LIMIT 1"), facebookid)
        .One(ReadPlayer);
}

std::optional<StoredPlayer> ServerStore::CreatePlayer(const StoredPlayer& p, int robotFriends) {
    std::optional<StoredPlayer> made;
    bool ok = Write([&] {
        // The id in `p` is ignored; SQLite assigns one. The constructor binds robot to ?1 and
        // BindPlayerFields the rest.
        Stmt ins(wdb_,
                 "INSERT INTO players(robot, deviceid, facebookid, name, icon, coins, life, life_due_at,"
                 " scores, answer_count, correct_count, fight_count, winning_count, winning_streak_count,"
                 " max_winning_streak_count, total_coins, coins_max_rank, scores_max_rank, status)"
                 " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,"
                 " ?19)",
                 p.robot);
        BindPlayerFields(ins, p);
        if (!ins.Run()) return false;
        // Must be read before the friendships are added, since their inserts replace the last row
        // id.
        auto id = static_cast<std::int32_t>(sqlite3_last_insert_rowid(wdb_));
        Touch(id);
        // With robots 1 to 20, player 100 gets robot 12 first ((84 + 100) % 23 = 0) and then robot
        // 9 ((63 + 100) % 23 = 2), while player 101 gets robots 2 and 12. If fewer robots exist
        // than asked for, all of them are taken. One failed link undoes the whole creation.
        if (robotFriends > 0) {
            // Robots are spread over the new players, so friends' rooms differ between accounts.
            auto robots = Stmt(wdb_,
                               "SELECT id FROM players WHERE robot = 1"
                               " ORDER BY (id * 7 + ?1) % 23, id LIMIT ?2",
                               id, static_cast<std::int32_t>(robotFriends))
                              .All([](Stmt& s) { return s.Int(0); });
            for (auto r : robots)
                if (!AddFriendship(id, r)) return false;
        }
        made = GetPlayer(id);
        return made.has_value();
    });
    // The body may have filled `made` before the commit failed, and a player that was not stored
    // must not be returned.
    if (!ok) made.reset();
    return made;
}

bool ServerStore::SavePlayer(const StoredPlayer& p) {
    return Write([&] {
        // The robot flag is not among the fields written, so a save cannot turn a player into a
        // robot or back.
        Stmt s(wdb_,
               "UPDATE players SET deviceid = ?2, facebookid = ?3, name = ?4, icon = ?5, coins = ?6,"
               " life = ?7, life_due_at = ?8, scores = ?9, answer_count = ?10, correct_count = ?11,"
               " fight_count = ?12, winning_count = ?13, winning_streak_count = ?14,"
               " max_winning_streak_count = ?15, total_coins = ?16, coins_max_rank = ?17,"
               " scores_max_rank = ?18, status = ?19 WHERE id = ?1",
               p.id);
        BindPlayerFields(s, p);
        Touch(p.id);
        // An unknown id changes no row and gives false. SQLite counts matched rows, so saving
        // identical values still counts as one.
        return s.RunOne();
    });
}

std::vector<StoredPlayer> ServerStore::TopByScores(int limit) {
    // The same order as the ranking tree, so position n in this list agrees with ScoresRank when
    // both see the same committed data. Robots are included.
    return Stmt(Conn(), PlayerSelect("ORDER BY scores DESC, id ASC LIMIT ?1"),
                static_cast<std::int32_t>(limit))
        .All(ReadPlayer);
}

// Inside a transaction a touched player's own new value is used, but the others are taken as last
// committed, including those changed in the same transaction.
std::int32_t ServerStore::Place(bool byScores, std::int32_t id) {
    std::optional<std::int32_t> pending;
    // touched_ belongs to the writing thread, so Writing() has to be tested before it is looked
    // at.
    if (Writing() && std::find(touched_.begin(), touched_.end(), id) != touched_.end()) {
        auto p = GetPlayer(id);
        if (!p) return 0;
        pending = byScores ? p->scores : p->coins;
    }
    std::scoped_lock lock(ranking_->mu);
    return ranking_->Place(byScores, id, pending);
}

std::int32_t ServerStore::ScoresRank(std::int32_t id) {
    return Place(true, id);
}

std::int32_t ServerStore::CoinsRank(std::int32_t id) {
    return Place(false, id);
}

// ---------------------------------------------------------------- strict sessions

bool ServerStore::SetSessionNonce(std::int32_t playerId, const std::string& nonce) {
    return Write([&] {
        // player_id is the primary key, so a new nonce replaces the old one and a player has at
        // most one.
        return Stmt(wdb_, "INSERT OR REPLACE INTO sessions(player_id, nonce) VALUES(?1, ?2)", playerId, nonce)
            .Run();
    });
}

std::string ServerStore::SessionNonce(std::int32_t playerId) {
    return Stmt(Conn(), "SELECT nonce FROM sessions WHERE player_id = ?1", playerId)
        .One([](Stmt& s) { return s.Text(0); })
        .value_or(std::string());
}

// ---------------------------------------------------------------- battles

std::optional<StoredBattle> ServerStore::OpenBattle(std::int32_t playerId) {
    // The battles_open index covers player, reported and id in this order, so the oldest open
    // battle is found without sorting.
    return Stmt(Conn(),
                "SELECT id, player_id, level FROM battles WHERE player_id = ?1 AND reported = 0 ORDER BY id"
                " LIMIT 1",
                playerId)
        .One([](Stmt& s) {
            return StoredBattle{s.Int64(0), s.Int(1), s.Int(2)};
        });
}

bool ServerStore::CloseBattle(std::int64_t battleId) {
    return Write([&] {
        // Test and mark are one statement. A second call for the same battle matches no row and
        // gets false, so a battle can be claimed once.
        return Stmt(wdb_, "UPDATE battles SET reported = 1 WHERE id = ?1 AND reported = 0", battleId)
            .RunOne();
    });
}

// ---------------------------------------------------------------- items

std::vector<StoredProp> ServerStore::Props(std::int32_t playerId) {
    return Stmt(Conn(), std::string(kPropSelect) + "WHERE player_id = ?1 ORDER BY prop_id", playerId)
        .All(ReadProp);
}

std::optional<StoredProp> ServerStore::AddProp(std::int32_t playerId, std::int32_t propId,
                                               std::int32_t delta) {
    std::optional<StoredProp> out;
    bool ok = Write([&] {
        // Ensures there is a row to add to; an existing one is left alone. OR IGNORE does not
        // cover foreign keys, so an unknown player fails here and is noted as a fault.
        if (!Stmt(wdb_, "INSERT OR IGNORE INTO player_props(player_id, prop_id, count) VALUES(?1, ?2, 0)",
                  playerId, propId)
                 .Run())
            return false;
        auto p =
            Stmt(wdb_, std::string(kPropSelect) + "WHERE player_id = ?1 AND prop_id = ?2", playerId, propId)
                .One(ReadProp);
        if (!p) return false;
        // Added in 64 bits so that the sum cannot overflow before it is checked: 2147483647 plus 1
        // is refused, not wrapped. With a stock of 3, a delta of -5 gives -2 and is refused as
        // well.
        std::int64_t next = static_cast<std::int64_t>(p->count) + delta;
        // A refusal also rolls back the empty row that may have just been created.
        if (next < 0 || next > INT32_MAX) return false;
        if (!Stmt(wdb_, "UPDATE player_props SET count = ?2 WHERE id = ?1", p->id, next).Run()) return false;
        p->count = static_cast<std::int32_t>(next);
        out = p;
        return true;
    });
    if (!ok) out.reset();
    return out;
}

// ---------------------------------------------------------------- daily tasks

std::vector<StoredTask> ServerStore::Tasks(std::int32_t playerId) {
    return Stmt(Conn(), std::string(kTaskSelect) + "WHERE player_id = ?1 ORDER BY task_id", playerId)
        .All(ReadTask);
}

std::optional<StoredTask> ServerStore::Task(std::int32_t playerId, std::int32_t taskId) {
    std::optional<StoredTask> out;
    bool ok = Write([&] {
        // Looking up a task may create its row, so this goes through the writer even when the row
        // exists already.
        if (!Stmt(wdb_, "INSERT OR IGNORE INTO player_tasks(player_id, task_id, progress) VALUES(?1, ?2, 0)",
                  playerId, taskId)
                 .Run())
            return false;
        out = Stmt(wdb_, std::string(kTaskSelect) + "WHERE player_id = ?1 AND task_id = ?2", playerId, taskId)
                  .One(ReadTask);
        return out.has_value();
    });
    if (!ok) out.reset();
    return out;
}

bool ServerStore::SaveTask(const StoredTask& t) {
    return Write([&] {
        // Only the row id selects the task; playerId and taskId in `t` are not used. A row
        // obtained before ClearTasks no longer exists, so saving it gives false.
        return Stmt(wdb_, "UPDATE player_tasks SET progress = ?2, gainreward = ?3 WHERE id = ?1", t.id,
                    t.progress, t.gainreward)
            .RunOne();
    });
}

bool ServerStore::ClearTasks(std::int32_t playerId) {
    // Having no rows to delete also counts as success.
    return Write([&] { return Stmt(wdb_, "DELETE FROM player_tasks WHERE player_id = ?1", playerId).Run(); });
}

std::string ServerStore::TaskDay(std::int32_t playerId) {
    // The day lives in the players table but outside kPlayerColumns, so SavePlayer does not
    // overwrite it.
    return Stmt(Conn(), "SELECT task_day FROM players WHERE id = ?1", playerId)
        .One([](Stmt& s) { return s.Text(0); })
        .value_or(std::string());
}

bool ServerStore::SetTaskDay(std::int32_t playerId, const std::string& day) {
    return Write(
        [&] { return Stmt(wdb_, "UPDATE players SET task_day = ?2 WHERE id = ?1", playerId, day).Run(); });
}

// ---------------------------------------------------------------- achievements

std::vector<StoredAchievement> ServerStore::Achievements(std::int32_t playerId) {
    return Stmt(Conn(),
                "SELECT id, player_id, achievement_id FROM player_achievements WHERE player_id = ?1"
                " ORDER BY achievement_id",
                playerId)
        .All([](Stmt& s) {
            return StoredAchievement{s.Int64(0), s.Int(1), s.Int(2)};
        });
}

bool ServerStore::AddAchievement(std::int32_t playerId, std::int32_t achievementId) {
    bool added = false;
    Write([&] {
        Stmt s(wdb_, "INSERT OR IGNORE INTO player_achievements(player_id, achievement_id) VALUES(?1, ?2)",
               playerId, achievementId);
        if (!s.Run()) return false;
        // The unique pair makes a repeated insert change 0 rows, which is how an achievement
        // earned before is told from a new one.
        added = sqlite3_changes(wdb_) == 1;
        return true;
    });
    return added;
}

// ---------------------------------------------------------------- battle results

bool ServerStore::AddBattleResult(const BattleResult& r) {
    return Write([&] {
        return Stmt(
                   wdb_,
                   "INSERT INTO battle_results(player_id, result, coins, scores, answer_count, correct_count)"
                   " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                   r.playerId, r.result, r.coins, r.scores, r.answer_count, r.correct_count)
            .Run();
    });
}

std::vector<ServerStore::BattleResult> ServerStore::BattleResults(std::int32_t playerId) {
    return Stmt(Conn(),
                "SELECT player_id, result, coins, scores, answer_count, correct_count FROM battle_results"
                " WHERE player_id = ?1 ORDER BY id",
                playerId)
        .All(
            [](Stmt& s) { return BattleResult{s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)}; });
}

// ---------------------------------------------------------------- log lines

TxResult ServerStore::AddLogLine(const std::string& kind, const std::string& text) {
    // Calls Transact directly so that the caller learns the fault, such as a full disk, and not
    // just a yes or no.
    return Transact([&] {
        if (!Stmt(wdb_, "INSERT INTO log_lines(kind, text) VALUES(?1, ?2)", kind, text).Run()) return false;
        const std::int64_t id = sqlite3_last_insert_rowid(wdb_);
        // Trimming on every 256th id spares the other inserts a DELETE, so the table may run up to
        // 255 lines over kMaxLogLines in between. At id 512 the lines up to 512 - kMaxLogLines go;
        // if that is not positive, nothing matches.
        if (id % 256 == 0) return Stmt(wdb_, "DELETE FROM log_lines WHERE id <= ?1", id - kMaxLogLines).Run();
        return true;
    });
}

std::vector<ServerStore::LogLine> ServerStore::LogLines() {
    return Stmt(Conn(), "SELECT id, kind, text FROM log_lines ORDER BY id").All([](Stmt& s) {
        return LogLine{s.Int64(0), s.Text(1), s.Text(2)};
    });
}
