#include "server/ServerStore.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "engine/DebugLog.h"

namespace {

// One prepared statement with bound parameters; finalised when it goes out of scope.
class Stmt {
  public:
    // Prepares `sql` and binds `args` to ?1, ?2, ... in order.
    template <class... Args>
    Stmt(sqlite3* db, const std::string& sql, const Args&... args) : db_(db) {
        if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK) {
            DebugLog::LogError(std::string("server store: ") + sqlite3_errmsg(db_));
            st_ = nullptr;
        }
        [[maybe_unused]] int i = 0;
        (Bind(++i, args), ...);
    }
    ~Stmt() {
        if (st_) sqlite3_finalize(st_);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return st_ != nullptr; }
    Stmt& Bind(int i, std::int64_t v) {
        if (st_) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Stmt& Bind(int i, std::int32_t v) { return Bind(i, static_cast<std::int64_t>(v)); }
    Stmt& Bind(int i, bool v) { return Bind(i, static_cast<std::int64_t>(v ? 1 : 0)); }
    Stmt& Bind(int i, const std::string& v) {
        if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, const char* v) { return Bind(i, std::string(v)); }
    // A row is ready to read.
    bool Row() {
        if (!st_) return false;
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    // Runs a statement that returns no rows.
    bool Run() {
        if (!st_) return false;
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        Fail();
        return false;
    }
    // Runs a statement meant to change exactly one row.
    bool RunOne() { return Run() && sqlite3_changes(db_) == 1; }
    // The first row read by `read`, or nothing.
    template <class Read>
    auto One(Read read) -> std::optional<decltype(read(*this))> {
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
        const unsigned char* t = sqlite3_column_text(st_, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string();
    }

  private:
    void Fail() { DebugLog::LogError(std::string("server store: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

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

std::string PlayerSelect(const char* tail) {
    return std::string("SELECT ") + kPlayerColumns + " FROM players " + tail;
}

// Binds the fields a player's owner may change to ?2 .. ?19, in the order of kPlayerColumns
// after id and robot (?1 is left to the caller).
void BindPlayerFields(Stmt& s, const StoredPlayer& p) {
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

constexpr const char* kPropSelect = "SELECT id, player_id, prop_id, count FROM player_props ";
StoredProp ReadProp(Stmt& s) {
    return {s.Int64(0), s.Int(1), s.Int(2), s.Int(3)};
}

constexpr const char* kTaskSelect = "SELECT id, player_id, task_id, progress, gainreward FROM player_tasks ";
StoredTask ReadTask(Stmt& s) {
    return {s.Int64(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4) != 0};
}

// 1-based place in the ranking by `column` (ties: lower id first); 0 for an unknown player.
std::int32_t Place(sqlite3* db, const std::string& column, std::int32_t id) {
    Stmt s(db,
           "SELECT (SELECT COUNT(*) FROM players o WHERE o." + column + " > p." + column + " OR (o." +
               column + " = p." + column + " AND o.id < p.id)) + 1 FROM players p WHERE p.id = ?1",
           id);
    return s.Row() ? s.Int(0) : 0;
}

// Robots the game server fills rooms with; their scores spread over the ranking levels so the
// ranking shows a podium and a list from the first start.
struct RobotSeed {
    const char* name;
    std::int32_t scores;
    std::int32_t coins;
};
constexpr RobotSeed kRobots[] = {
    {"Ava", 1820, 5200},  {"Liam", 1610, 4300}, {"Mia", 1490, 3900},  {"Noah", 1275, 3100},
    {"Emma", 1120, 2800}, {"Leo", 980, 2500},   {"Sofia", 860, 2200}, {"Kenji", 740, 1900},
    {"Yuna", 620, 1700},  {"Omar", 540, 1500},  {"Lena", 460, 1300},  {"Hugo", 390, 1100},
    {"Aiko", 320, 950},   {"Ravi", 260, 800},   {"Chloe", 210, 700},  {"Mateo", 160, 600},
    {"Hana", 120, 500},   {"Ivan", 80, 400},    {"Zoe", 40, 300},     {"Minjun", 10, 200},
};

}  // namespace

ServerStore::~ServerStore() {
    if (db_) sqlite3_close(db_);
}

std::optional<std::string> ServerStore::Open(const std::string& file) {
    std::scoped_lock lock(mu_);
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        std::string err = db_ ? sqlite3_errmsg(db_) : "out of memory";
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return "cannot open database " + file + ": " + err;
    }
    sqlite3_busy_timeout(db_, 2000);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"  // WAL stays consistent; a crash may lose only the last commits
        "PRAGMA foreign_keys=ON;"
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
        "  at INTEGER NOT NULL DEFAULT (strftime('%s','now')));";
    char* msg = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string err = msg ? msg : "unknown error";
        sqlite3_free(msg);
        return "cannot create tables in " + file + ": " + err;
    }
    Stmt count(db_, "SELECT COUNT(*) FROM players WHERE robot = 1");
    if (count.Row() && count.Int(0) == 0) {
        bool seeded = InTransaction([&] {
            int n = 0;
            for (const auto& r : kRobots) {
                // Career figures in proportion to the score, so a robot's profile reads like a
                // player's.
                std::int32_t fights = r.scores / 12 + 6;
                std::int32_t answers = fights * 10;
                Stmt ins(db_,
                         "INSERT INTO players(name, icon, robot, coins, life, scores, status, fight_count,"
                         " winning_count, answer_count, correct_count, total_coins, max_winning_streak_count)"
                         " VALUES(?1, ?2, 1, ?3, 5, ?4, 4, ?5, ?6, ?7, ?8, ?9, ?10)",
                         r.name, "robot" + std::to_string(n % 4 + 1), r.coins, r.scores, fights,
                         fights / 2 + r.scores / 100, answers, answers * 3 / 5, r.coins * 2,
                         1 + r.scores / 300);
                if (!ins.Run()) return false;
                ++n;
            }
            return true;
        });
        if (!seeded) return "cannot seed robot players in " + file;
    }
    return std::nullopt;
}

bool ServerStore::InTransaction(const std::function<bool()>& body) {
    std::scoped_lock lock(mu_);
    if (!db_) return false;
    // A nested call joins the outer transaction through a savepoint. The guard rolls back when
    // `body` throws, so the connection is never left inside an open transaction.
    if (!Stmt(db_, "SAVEPOINT tx").Run()) return false;
    struct Guard {
        sqlite3* db;
        bool open = true;
        void Rollback() {
            Stmt(db, "ROLLBACK TO tx").Run();
            Stmt(db, "RELEASE tx").Run();
            open = false;
        }
        ~Guard() {
            if (open) Rollback();
        }
    } guard{db_};
    if (!body()) {
        guard.Rollback();
        return false;
    }
    guard.open = false;
    if (Stmt(db_, "RELEASE tx").Run()) return true;
    guard.Rollback();
    return false;
}

// ---------------------------------------------------------------- players

std::optional<StoredPlayer> ServerStore::GetPlayer(std::int32_t id) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, PlayerSelect("WHERE id = ?1"), id).One(ReadPlayer);
}

std::vector<StoredPlayer> ServerStore::Robots() {
    std::scoped_lock lock(mu_);
    return Stmt(db_, PlayerSelect("WHERE robot = 1 ORDER BY id")).All(ReadPlayer);
}

std::vector<StoredPlayer> ServerStore::Friends(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_,
                PlayerSelect(
                    "WHERE id IN (SELECT friend_id FROM friendships WHERE player_id = ?1) ORDER BY id"),
                playerId)
        .All(ReadPlayer);
}

bool ServerStore::AreFriends(std::int32_t a, std::int32_t b) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, "SELECT 1 FROM friendships WHERE player_id = ?1 AND friend_id = ?2", a, b).Row();
}

bool ServerStore::AddFriendship(std::int32_t a, std::int32_t b) {
    if (a == b) return false;
    return InTransaction([&] {
        if (!GetPlayer(a) || !GetPlayer(b)) return false;
        const char* link = "INSERT OR IGNORE INTO friendships(player_id, friend_id) VALUES(?1, ?2)";
        return Stmt(db_, link, a, b).Run() && Stmt(db_, link, b, a).Run();
    });
}

void ServerStore::SetStatus(std::int32_t id, std::int32_t status) {
    std::scoped_lock lock(mu_);
    Stmt(db_, "UPDATE players SET status = ?2 WHERE id = ?1", id, status).Run();
}

std::optional<StoredPlayer> ServerStore::FindGuestByDevice(const std::string& deviceid) {
    std::scoped_lock lock(mu_);
    return Stmt(db_,
                PlayerSelect("WHERE deviceid = ?1 AND facebookid = '' AND robot = 0 ORDER BY id LIMIT 1"),
                deviceid)
        .One(ReadPlayer);
}

std::optional<StoredPlayer> ServerStore::FindByFacebook(const std::string& facebookid) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, PlayerSelect("WHERE facebookid = ?1 AND robot = 0 ORDER BY id LIMIT 1"), facebookid)
        .One(ReadPlayer);
}

std::optional<StoredPlayer> ServerStore::CreatePlayer(const StoredPlayer& p, int robotFriends) {
    std::optional<StoredPlayer> made;
    InTransaction([&] {
        Stmt ins(db_,
                 "INSERT INTO players(robot, deviceid, facebookid, name, icon, coins, life, life_due_at,"
                 " scores, answer_count, correct_count, fight_count, winning_count, winning_streak_count,"
                 " max_winning_streak_count, total_coins, coins_max_rank, scores_max_rank, status)"
                 " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,"
                 " ?19)",
                 p.robot);
        BindPlayerFields(ins, p);
        if (!ins.Run()) return false;
        auto id = static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_));
        if (robotFriends > 0) {
            // Robots are spread over the new players, so friends' rooms differ between accounts.
            auto robots = Stmt(db_,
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
    return made;
}

bool ServerStore::SavePlayer(const StoredPlayer& p) {
    std::scoped_lock lock(mu_);
    Stmt s(db_,
           "UPDATE players SET deviceid = ?2, facebookid = ?3, name = ?4, icon = ?5, coins = ?6,"
           " life = ?7, life_due_at = ?8, scores = ?9, answer_count = ?10, correct_count = ?11,"
           " fight_count = ?12, winning_count = ?13, winning_streak_count = ?14,"
           " max_winning_streak_count = ?15, total_coins = ?16, coins_max_rank = ?17,"
           " scores_max_rank = ?18, status = ?19 WHERE id = ?1",
           p.id);
    BindPlayerFields(s, p);
    return s.RunOne();
}

std::vector<StoredPlayer> ServerStore::TopByScores(int limit) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, PlayerSelect("ORDER BY scores DESC, id ASC LIMIT ?1"), static_cast<std::int32_t>(limit))
        .All(ReadPlayer);
}

std::int32_t ServerStore::ScoresRank(std::int32_t id) {
    std::scoped_lock lock(mu_);
    return Place(db_, "scores", id);
}

std::int32_t ServerStore::CoinsRank(std::int32_t id) {
    std::scoped_lock lock(mu_);
    return Place(db_, "coins", id);
}

// ---------------------------------------------------------------- items

std::vector<StoredProp> ServerStore::Props(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, std::string(kPropSelect) + "WHERE player_id = ?1 ORDER BY prop_id", playerId)
        .All(ReadProp);
}

std::optional<StoredProp> ServerStore::AddProp(std::int32_t playerId, std::int32_t propId,
                                               std::int32_t delta) {
    std::optional<StoredProp> out;
    InTransaction([&] {
        if (!Stmt(db_, "INSERT OR IGNORE INTO player_props(player_id, prop_id, count) VALUES(?1, ?2, 0)",
                  playerId, propId)
                 .Run())
            return false;
        auto p =
            Stmt(db_, std::string(kPropSelect) + "WHERE player_id = ?1 AND prop_id = ?2", playerId, propId)
                .One(ReadProp);
        if (!p) return false;
        std::int64_t next = static_cast<std::int64_t>(p->count) + delta;
        if (next < 0 || next > INT32_MAX) return false;
        if (!Stmt(db_, "UPDATE player_props SET count = ?2 WHERE id = ?1", p->id, next).Run()) return false;
        p->count = static_cast<std::int32_t>(next);
        out = p;
        return true;
    });
    return out;
}

// ---------------------------------------------------------------- daily tasks

std::vector<StoredTask> ServerStore::Tasks(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, std::string(kTaskSelect) + "WHERE player_id = ?1 ORDER BY task_id", playerId)
        .All(ReadTask);
}

std::optional<StoredTask> ServerStore::Task(std::int32_t playerId, std::int32_t taskId) {
    std::optional<StoredTask> out;
    InTransaction([&] {
        if (!Stmt(db_, "INSERT OR IGNORE INTO player_tasks(player_id, task_id, progress) VALUES(?1, ?2, 0)",
                  playerId, taskId)
                 .Run())
            return false;
        out = Stmt(db_, std::string(kTaskSelect) + "WHERE player_id = ?1 AND task_id = ?2", playerId, taskId)
                  .One(ReadTask);
        return out.has_value();
    });
    return out;
}

bool ServerStore::SaveTask(const StoredTask& t) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, "UPDATE player_tasks SET progress = ?2, gainreward = ?3 WHERE id = ?1", t.id, t.progress,
                t.gainreward)
        .RunOne();
}

void ServerStore::ClearTasks(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    Stmt(db_, "DELETE FROM player_tasks WHERE player_id = ?1", playerId).Run();
}

std::string ServerStore::TaskDay(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, "SELECT task_day FROM players WHERE id = ?1", playerId)
        .One([](Stmt& s) { return s.Text(0); })
        .value_or(std::string());
}

void ServerStore::SetTaskDay(std::int32_t playerId, const std::string& day) {
    std::scoped_lock lock(mu_);
    Stmt(db_, "UPDATE players SET task_day = ?2 WHERE id = ?1", playerId, day).Run();
}

// ---------------------------------------------------------------- achievements

std::vector<StoredAchievement> ServerStore::Achievements(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_,
                "SELECT id, player_id, achievement_id FROM player_achievements WHERE player_id = ?1"
                " ORDER BY achievement_id",
                playerId)
        .All([](Stmt& s) {
            return StoredAchievement{s.Int64(0), s.Int(1), s.Int(2)};
        });
}

bool ServerStore::AddAchievement(std::int32_t playerId, std::int32_t achievementId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_, "INSERT OR IGNORE INTO player_achievements(player_id, achievement_id) VALUES(?1, ?2)",
                playerId, achievementId)
        .RunOne();
}

// ---------------------------------------------------------------- battle results

void ServerStore::AddBattleResult(const BattleResult& r) {
    std::scoped_lock lock(mu_);
    Stmt(db_,
         "INSERT INTO battle_results(player_id, result, coins, scores, answer_count, correct_count)"
         " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
         r.playerId, r.result, r.coins, r.scores, r.answer_count, r.correct_count)
        .Run();
}

std::vector<ServerStore::BattleResult> ServerStore::BattleResults(std::int32_t playerId) {
    std::scoped_lock lock(mu_);
    return Stmt(db_,
                "SELECT player_id, result, coins, scores, answer_count, correct_count FROM battle_results"
                " WHERE player_id = ?1 ORDER BY id",
                playerId)
        .All(
            [](Stmt& s) { return BattleResult{s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)}; });
}

// ---------------------------------------------------------------- log lines

void ServerStore::AddLogLine(const std::string& kind, const std::string& text) {
    std::scoped_lock lock(mu_);
    Stmt(db_, "INSERT INTO log_lines(kind, text) VALUES(?1, ?2)", kind, text).Run();
}

std::vector<ServerStore::LogLine> ServerStore::LogLines() {
    std::scoped_lock lock(mu_);
    return Stmt(db_, "SELECT id, kind, text FROM log_lines ORDER BY id").All([](Stmt& s) {
        return LogLine{s.Int64(0), s.Text(1), s.Text(2)};
    });
}
