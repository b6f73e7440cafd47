/*
 * Keeps players, friendships, items, tasks, battles, sessions and log lines in PostgreSQL through
 * libpq. Transact takes a connection from the writers' pool and notes it in a thread-local state;
 * store calls made inside its body find it through TxConn and join the transaction, nested ones as
 * savepoints. Reads outside a transaction borrow a readers' connection for one call. A failed
 * statement is noted in the same state and prevents the commit, even if the body carries on. Open
 * has to succeed first, since it makes the pools and the tables.
 */
#include "server/PgStore.h"

#include <libpq-fe.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "engine/DebugLog.h"

namespace {

// ---------------------------------------------------------------- faults

// SQLSTATE codes that mean "try again later" or "the disk is full".
StoreFault FaultOfState(const std::string& state) {
    // Errors raised on the client's side, such as a lost connection, carry no SQLSTATE and arrive
    // here as an empty text.
    if (state.empty()) return StoreFault::Failed;
    if (state == "53100") return StoreFault::DiskFull;
    // Serialization failure, deadlock, a lock not available, too many connections and a server not
    // yet ready: the same work may succeed when run again.
    if (state == "40001" || state == "40P01" || state == "55P03" || state == "53300" || state == "57P03")
        return StoreFault::Busy;
    return StoreFault::Failed;
}

// This thread's transaction on a store: its connection, nesting and first failure.
struct TxState {
    // Null while this thread has no transaction. TxConn compares it with the store that asks, so
    // one store does not join another's transaction.
    const PgStore* store = nullptr;
    PGconn* conn = nullptr;
    // 1 in the outermost body and one more inside each savepoint; the savepoints are named after
    // it.
    int depth = 0;
    // Stays set until the outermost transaction ends, so a body that ignores a failed statement
    // still cannot commit.
    bool failed = false;
    StoreFault fault = StoreFault::None;
};
// One per thread: methods find their transaction without a connection being passed along, and a
// transaction is not visible to other threads.
thread_local TxState tTx;

// A failing store logs once per cause (SQLSTATE): a full disk fails every write, and the log must
// not fill what is left of it. A commit that succeeds lets each cause be logged anew.
std::mutex gFaultLogMu;
// Shared by all stores of the process. Failures without an SQLSTATE go in together under the word
// "connection".
std::set<std::string> gFaultsLogged;

// Records a failure in the running transaction and logs its cause. Only the first failure of a
// transaction is kept, because the server then refuses further statements until a rollback and
// those refusals would hide the real cause. Two null arguments stand for having no connection at
// all.
void NoteFault(PGconn* conn, const PGresult* res) {
    const char* st = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = st ? st : "";
    const StoreFault fault = FaultOfState(state);
    // A fault on another connection, such as a connect that failed, must not spoil this thread's
    // transaction.
    if (tTx.conn && tTx.conn == conn && !tTx.failed) {
        tTx.failed = true;
        tTx.fault = fault;
    }
    std::string msg = res ? PQresultErrorMessage(res) : "";
    // Without a result the text has to come from the connection. libpq ends its messages with a
    // line break, which the loop below removes.
    if (msg.empty() && conn) msg = PQerrorMessage(conn);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    std::scoped_lock lock(gFaultLogMu);
    // insert reports false for a cause already in the set, and the message is then left out.
    if (!gFaultsLogged.insert(state.empty() ? std::string("connection") : state).second) return;
    DebugLog::LogError("database store: " + (msg.empty() ? std::string("no connection") : msg) +
                       " (further failures of this kind are not logged until a write succeeds)");
}

void FaultsCleared() {
    std::scoped_lock lock(gFaultLogMu);
    gFaultsLogged.clear();
}

// ---------------------------------------------------------------- statements

// Bytes stored as given (no text encoding applies), sent as a binary parameter.
struct Bytes {
    // Only a reference: the string has to live until the Query's constructor has copied it.
    const std::string& v;
};

// One statement with bound parameters ($1, $2, ... in order); the result is freed with it.
class Query {
  public:
    // Binds the values and runs the statement at once; afterwards the object only holds the
    // outcome. A null connection counts as a noted failure: ok() is false, Rows() is 0, and One
    // and All give empty answers, so callers can pass on whatever connection they got.
    template <class... Args>
    Query(PGconn* conn, const char* sql, const Args&... args) : conn_(conn) {
        values_.reserve(sizeof...(args));
        (Add(args), ...);
        if (!conn_) {
            NoteFault(nullptr, nullptr);
            return;
        }
        // Filled only when values_ is complete, since the pointers lead into its strings and a
        // later push_back could move them.
        std::vector<const char*> ptrs;
        std::vector<int> lengths, formats;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // data() is not null even for an empty string, so that is sent as an empty text and
            // not as SQL NULL.
            ptrs.push_back(values_[i].data());
            // libpq heeds the length for binary parameters only. A text parameter is read up to
            // its first zero byte, which is why raw bytes go through Bytes.
            lengths.push_back(static_cast<int>(values_[i].size()));
            formats.push_back(binary_[i] ? 1 : 0);
        }
        // The null in place of the types lets the server infer each one from the statement; the
        // last 0 asks for results as text, which the readers below parse.
        res_ = PQexecParams(conn_, sql, static_cast<int>(values_.size()), nullptr, ptrs.data(), lengths.data(),
                            formats.data(), 0);
        const auto st = res_ ? PQresultStatus(res_) : PGRES_FATAL_ERROR;
        // A SELECT or RETURNING that finds no row also answers TUPLES_OK, so ok() does not tell
        // whether there was one.
        ok_ = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok_) NoteFault(conn_, res_);
    }
    ~Query() {
        if (res_) PQclear(res_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return ok_; }
    int Rows() const { return ok_ ? PQntuples(res_) : 0; }
    // Rows the statement changed.
    long Changed() const { return ok_ ? std::strtol(PQcmdTuples(res_), nullptr, 10) : 0; }
    // The row has to exist, which One, All or a look at Rows() ensures. A NULL column comes as an
    // empty text and so reads as 0.
    std::int64_t Int64(int row, int col) const {
        return std::strtoll(PQgetvalue(res_, row, col), nullptr, 10);
    }
    // Narrows without a range check, so BIGINT columns such as row ids and due times need Int64.
    std::int32_t Int(int row, int col) const { return static_cast<std::int32_t>(Int64(row, col)); }
    bool Null(int row, int col) const { return PQgetisnull(res_, row, col) != 0; }
    std::string Text(int row, int col) const {
        return std::string(PQgetvalue(res_, row, col), static_cast<std::size_t>(PQgetlength(res_, row, col)));
    }
    std::string Blob(int row, int col) const {
        std::size_t n = 0;
        // BYTEA arrives in its escaped text form. libpq allocates the decoded buffer, which is
        // copied and then freed with PQfreemem.
        unsigned char* raw =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res_, row, col)), &n);
        if (!raw) return {};
        std::string out(reinterpret_cast<const char*>(raw), n);
        PQfreemem(raw);
        return out;
    }
    std::string Status() const { return res_ ? PQcmdStatus(res_) : ""; }

    // Reads the first row, or gives nothing when there is none. A failed statement looks the same
    // here, so a caller that must tell the two apart asks ok().
    template <class Read>
    auto One(Read read) const -> std::optional<decltype(read(*this, 0))> {
        if (Rows() > 0) return read(*this, 0);
        return std::nullopt;
    }
    // read copies the values out of each row, so the vector may outlive the Query and its result.
    template <class Read>
    auto All(Read read) const -> std::vector<decltype(read(*this, 0))> {
        std::vector<decltype(read(*this, 0))> out;
        const int n = Rows();
        out.reserve(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r) out.push_back(read(*this, r));
        return out;
    }

  private:
    void Add(std::int64_t v) { Push(std::to_string(v), false); }
    void Add(std::int32_t v) { Push(std::to_string(v), false); }
    // Flags such as robot and gainreward are INTEGER columns, so a bool is sent as 1 or 0.
    void Add(bool v) { Push(v ? "1" : "0", false); }
    void Add(const std::string& v) { Push(v, false); }
    // Without this overload a string literal would convert to bool and be sent as 1.
    void Add(const char* v) { Push(v, false); }
    void Add(const Bytes& b) { Push(b.v, true); }
    void Push(std::string v, bool binary) {
        values_.push_back(std::move(v));
        binary_.push_back(binary);
    }

    PGconn* conn_;
    PGresult* res_ = nullptr;
    bool ok_ = false;
    std::vector<std::string> values_;
    std::vector<bool> binary_;
};

// Runs SQL without parameters (schema statements, transaction control).
bool Exec(PGconn* conn, const char* sql, std::string* status = nullptr) {
    if (!conn) return false;
    // PQexec accepts several statements in one string, which PQexecParams does not; the migrations
    // depend on it.
    PGresult* res = PQexec(conn, sql);
    const auto st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) NoteFault(conn, res);
    // The command tag is the only sign that a COMMIT was answered with a ROLLBACK, as both count
    // as success by status.
    if (status) *status = res ? PQcmdStatus(res) : "";
    if (res) PQclear(res);
    return ok;
}

constexpr const char* kPlayerColumns =
    "id, deviceid, facebookid, name, icon, robot, coins, life, life_due_at, scores, answer_count,"
    " correct_count, fight_count, winning_count, winning_streak_count, max_winning_streak_count,"
    " total_coins, coins_max_rank, scores_max_rank, status";

// Reads by position in the order of kPlayerColumns, so a column added or moved there has to be
// changed here too.
StoredPlayer ReadPlayer(const Query& q, int r) {
    StoredPlayer p;
    p.id = q.Int(r, 0);
    p.deviceid = q.Text(r, 1);
    p.facebookid = q.Text(r, 2);
    p.name = q.Text(r, 3);
    p.icon = q.Text(r, 4);
    p.robot = q.Int(r, 5) != 0;
    p.coins = q.Int(r, 6);
    p.life = q.Int(r, 7);
    p.lifeDueAt = q.Int64(r, 8);
    p.scores = q.Int(r, 9);
    p.answer_count = q.Int(r, 10);
    p.correct_count = q.Int(r, 11);
    p.fight_count = q.Int(r, 12);
    p.winning_count = q.Int(r, 13);
    p.winning_streak_count = q.Int(r, 14);
    p.max_winning_streak_count = q.Int(r, 15);
    p.total_coins = q.Int(r, 16);
    p.coins_max_rank = q.Int(r, 17);
    p.scores_max_rank = q.Int(r, 18);
    p.status = q.Int(r, 19);
    return p;
}

// Callers hand the result's c_str() straight to a Query. The temporary string lives until that
// statement ends, and the Query uses the text only in its constructor.
std::string PlayerSelect(const char* tail) {
    return std::string("SELECT ") + kPlayerColumns + " FROM players " + tail;
}

// The positions follow the column lists in Props and AddProp, which have to stay alike.
StoredProp ReadProp(const Query& q, int r) {
    return {q.Int64(r, 0), q.Int(r, 1), q.Int(r, 2), q.Int(r, 3)};
}
// The positions follow the column lists in Tasks and Task.
StoredTask ReadTask(const Query& q, int r) {
    return {q.Int64(r, 0), q.Int(r, 1), q.Int(r, 2), q.Int(r, 3), q.Int(r, 4) != 0};
}

struct RobotSeed {
    const char* name;
    std::int32_t scores;
    std::int32_t coins;
};
// The same robots as the SQLite store seeds: their scores spread over the ranking levels.
constexpr RobotSeed kRobots[] = {
    {"Ava", 1820, 5200},  {"Liam", 1610, 4300}, {"Mia", 1490, 3900},  {"Noah", 1275, 3100},
    {"Emma", 1120, 2800}, {"Leo", 980, 2500},   {"Sofia", 860, 2200}, {"Kenji", 740, 1900},
    {"Yuna", 620, 1700},  {"Omar", 540, 1500},  {"Lena", 460, 1300},  {"Hugo", 390, 1100},
    {"Aiko", 320, 950},   {"Ravi", 260, 800},   {"Chloe", 210, 700},  {"Mateo", 160, 600},
    {"Hana", 120, 500},   {"Ivan", 80, 400},    {"Zoe", 40, 300},     {"Minjun", 10, 200},
};

// Each step takes the schema from version i to i + 1; steps are never changed once released,
// only added.
constexpr const char* kMigrations[] = {
    // 0 -> 1
    "CREATE TABLE log_lines("
    "  id BIGSERIAL PRIMARY KEY, kind TEXT NOT NULL, text BYTEA NOT NULL,"
    "  at BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint);"
    "CREATE TABLE players("
    "  id SERIAL PRIMARY KEY,"
    "  deviceid TEXT NOT NULL DEFAULT '', facebookid TEXT NOT NULL DEFAULT '',"
    "  name TEXT NOT NULL DEFAULT '', icon TEXT NOT NULL DEFAULT '',"
    "  robot INTEGER NOT NULL DEFAULT 0, coins INTEGER NOT NULL DEFAULT 0,"
    "  life INTEGER NOT NULL DEFAULT 0, life_due_at BIGINT NOT NULL DEFAULT 0,"
    "  scores INTEGER NOT NULL DEFAULT 0, answer_count INTEGER NOT NULL DEFAULT 0,"
    "  correct_count INTEGER NOT NULL DEFAULT 0, fight_count INTEGER NOT NULL DEFAULT 0,"
    "  winning_count INTEGER NOT NULL DEFAULT 0, winning_streak_count INTEGER NOT NULL DEFAULT 0,"
    "  max_winning_streak_count INTEGER NOT NULL DEFAULT 0, total_coins INTEGER NOT NULL DEFAULT 0,"
    "  coins_max_rank INTEGER NOT NULL DEFAULT 0, scores_max_rank INTEGER NOT NULL DEFAULT 0,"
    "  status INTEGER NOT NULL DEFAULT 8, task_day TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX players_device ON players(deviceid);"
    "CREATE INDEX players_facebook ON players(facebookid);"
    "CREATE INDEX players_scores ON players(scores DESC, id);"
    "CREATE INDEX players_coins ON players(coins DESC, id);"
    "CREATE TABLE friendships("
    "  player_id INTEGER NOT NULL REFERENCES players(id),"
    "  friend_id INTEGER NOT NULL REFERENCES players(id), PRIMARY KEY(player_id, friend_id));"
    "CREATE TABLE player_props("
    "  id BIGSERIAL PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    "  prop_id INTEGER NOT NULL, count INTEGER NOT NULL CHECK(count >= 0),"
    "  UNIQUE(player_id, prop_id));"
    "CREATE TABLE player_tasks("
    "  id BIGSERIAL PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    "  task_id INTEGER NOT NULL, progress INTEGER NOT NULL CHECK(progress >= 0),"
    "  gainreward INTEGER NOT NULL DEFAULT 0, UNIQUE(player_id, task_id));"
    "CREATE TABLE player_achievements("
    "  id BIGSERIAL PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    "  achievement_id INTEGER NOT NULL, at BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint,"
    "  UNIQUE(player_id, achievement_id));"
    "CREATE TABLE battle_results("
    "  id BIGSERIAL PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    "  result INTEGER NOT NULL, coins INTEGER NOT NULL, scores INTEGER NOT NULL,"
    "  answer_count INTEGER NOT NULL, correct_count INTEGER NOT NULL,"
    "  at BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint);"
    "CREATE INDEX battle_results_player ON battle_results(player_id, id);"
    "CREATE TABLE battles("
    "  id BIGSERIAL PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    "  level INTEGER NOT NULL, reported INTEGER NOT NULL DEFAULT 0,"
    "  at BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint);"
    "CREATE INDEX battles_open ON battles(player_id, reported, id);"
    "CREATE TABLE sessions("
    "  player_id INTEGER PRIMARY KEY REFERENCES players(id), nonce TEXT NOT NULL);"
    "CREATE TABLE replays(key TEXT PRIMARY KEY, expires_at BIGINT NOT NULL);"
    "CREATE INDEX replays_expiry ON replays(expires_at);",
};

// Any fixed number: the lock every opening store takes while it creates or migrates the schema.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7243011)";

// Gives 64 lowercase digits, two for each of the 32 digest bytes with the high half first: the
// byte 0xA7 becomes "a7".
std::string Sha256Hex(const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out.push_back(hex[d[i] >> 4]);
        out.push_back(hex[d[i] & 15]);
    }
    return out;
}

}  // namespace

// rfind from position 0 can match only at the very start, so this tests the prefix without
// searching the rest.
bool IsDatabaseUrl(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// ---------------------------------------------------------------- connection pools

class PgStore::Pool {
  public:
    // Opens no connection yet; Take does so on demand. A size below 1 becomes 1, because a pool
    // without a slot would keep Take waiting for ever.
    Pool(std::string url, int size) : url_(std::move(url)), size_(std::max(size, 1)) {}
    ~Pool() { CloseAll(); }

    // A connection to use alone until Give; waits while every one is in use. Null (the failure
    // noted) when the server cannot be reached.
    PGconn* Take() {
        // A returned connection is preferred, then a new one while fewer than size_ exist;
        // otherwise the thread waits. closed_ is tested first on each turn, so waiters woken by
        // CloseAll leave with null.
        std::unique_lock lock(mu_);
        for (;;) {
            if (closed_) return nullptr;
            if (!free_.empty()) {
                PGconn* c = free_.back();
                free_.pop_back();
                return c;
            }
            if (made_ < size_) break;
            cv_.wait(lock);
        }
        // The slot is claimed before the lock is released, so other threads cannot push the number
        // past size_ meanwhile. Connecting may take long and must not hold up Give.
        ++made_;
        lock.unlock();
        PGconn* c = PQconnectdb(url_.c_str());
        if (c) PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "already exists" and such
        if (!c || PQstatus(c) != CONNECTION_OK) {
            NoteFault(c, nullptr);
            if (c) PQfinish(c);
            // The claimed slot is returned and one waiter woken, who may then try to connect
            // itself.
            lock.lock();
            --made_;
            cv_.notify_one();
            return nullptr;
        }
        return c;
    }
    // Null is ignored: a Take that failed has already returned its slot.
    void Give(PGconn* c) {
        if (!c) return;
        // libpq keeps both states on the client's side, so this check costs no round trip.
        const bool broken = PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE;
        if (broken) PQfinish(c);  // a lost server, or a transaction left open: never reused
        std::scoped_lock lock(mu_);
        if (broken || closed_) {
            // The pool was closed while this connection was lent out, so it is finished and not
            // put back on the free list.
            if (!broken) PQfinish(c);
            --made_;
        } else {
            free_.push_back(c);
        }
        cv_.notify_one();
    }
    // Finishes the idle connections and wakes all waiters. Close reaches it twice, directly and
    // through the pool's destructor; the second run finds an empty list.
    void CloseAll() {
        std::scoped_lock lock(mu_);
        closed_ = true;
        for (auto* c : free_) PQfinish(c);
        made_ -= static_cast<int>(free_.size());
        free_.clear();
        cv_.notify_all();
    }

  private:
    std::string url_;
    int size_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<PGconn*> free_;
    // Connections idle, lent out or being made. It has to drop with each one finished, or the pool
    // would lose that slot for good.
    int made_ = 0;
    bool closed_ = false;
};

namespace {
// A connection of a pool for one call.
class Lease {
  public:
    // Without a pool, as before Open, the failure is noted and get() gives null, which Query and
    // Exec accept.
    explicit Lease(PgStore::Pool* pool) : pool_(pool), conn_(pool ? pool->Take() : nullptr) {
        if (!pool) NoteFault(nullptr, nullptr);
    }
    // Returns the connection on every way out of the scope, exceptions included.
    ~Lease() {
        if (pool_) pool_->Give(conn_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return conn_; }

  private:
    PgStore::Pool* pool_;
    PGconn* conn_;
};
}  // namespace

// ---------------------------------------------------------------- opening and closing

PgStore::PgStore() = default;

PgStore::~PgStore() {
    Close();
}

// Connects, brings the schema up to date and starts the writer queue. Gives nothing on success and
// a message otherwise; each failure ends in Close, so no half-open store is left behind.
std::optional<std::string> PgStore::Open(const std::string& url, const Options& options) {
    Close();
    readers_ = std::make_unique<Pool>(url, options.readers);
    writers_ = std::make_unique<Pool>(url, options.writers);
    // A connection of its own, as the pools connect only on demand and would not hand the server's
    // message to the caller.
    PGconn* probe = PQconnectdb(url.c_str());
    if (!probe || PQstatus(probe) != CONNECTION_OK) {
        std::string why = probe ? PQerrorMessage(probe) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // Due for a failed connection as well. It frees the text PQerrorMessage pointed to, which
        // is why the message was copied first.
        if (probe) PQfinish(probe);
        Close();
        return "cannot connect to the database: " + why;
    }
    PQfinish(probe);

    // Schema, robots and online states in one transaction, one opening store at a time.
    std::optional<std::string> problem;
    // Runs as one unit on a writers' connection: when a step fails, the tables, the version and
    // the robots all return to what they were.
    TxResult r = Transact([&] {
        PGconn* c = TxConn();
        // The lock lasts until the transaction ends. A second server opening at the same time
        // waits here, then reads the version the first one stored and has nothing left to migrate.
        if (!Exec(c, kSchemaLock) ||
            !Exec(c, "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)"))
            return false;
        // max over an empty table is NULL, which becomes 0, so a new database begins with the
        // first step.
        Query v(c, "SELECT COALESCE(max(version), 0) FROM schema_version");
        if (!v.ok() || v.Rows() != 1) return false;
        const int have = v.Int(0, 0);
        // Refused, because this server does not know what a later schema changed.
        if (have > kSchemaVersion) {
            problem = "the database's schema is version " + std::to_string(have) + ", newer than this server's " +
                      std::to_string(kSchemaVersion);
            return false;
        }
        // Version 0 starts at kMigrations[0], so kSchemaVersion must not exceed the number of
        // steps in the list.
        for (int step = have; step < kSchemaVersion; ++step)
            if (!Exec(c, kMigrations[step])) return false;
        if (have != kSchemaVersion) {
            // The old row goes first, so that the table holds a single version.
            if (!Exec(c, "DELETE FROM schema_version") ||
                !Query(c, "INSERT INTO schema_version(version) VALUES($1)", static_cast<std::int32_t>(kSchemaVersion))
                     .ok())
                return false;
        }
        Query robots(c, "SELECT count(*) FROM players WHERE robot = 1");
        if (!robots.ok()) return false;
        // Robots are added only while there is none at all, so opening the store again does not
        // double them.
        if (robots.Int64(0, 0) == 0) {
            int n = 0;
            for (const auto& rb : kRobots) {
                // Career figures in proportion to the score, so a robot's profile reads like a player's.
                std::int32_t fights = rb.scores / 12 + 6;
                std::int32_t answers = fights * 10;
                // Ava, with 1820 scores and 5200 coins, gets 1820 / 12 + 6 = 157 fights, 1570
                // answers, 78 + 18 = 96 wins, 942 correct answers, 10400 total coins and a best
                // streak of 1 + 6 = 7. The icons go round from robot1 to robot4.
                if (!Query(c,
                           "INSERT INTO players(name, icon, robot, coins, life, scores, status, fight_count,"
                           " winning_count, answer_count, correct_count, total_coins, max_winning_streak_count)"
                           " VALUES($1, $2, 1, $3, 5, $4, 4, $5, $6, $7, $8, $9, $10)",
                           rb.name, "robot" + std::to_string(n % 4 + 1), rb.coins, rb.scores, fights,
                           fights / 2 + rb.scores / 100, answers, answers * 3 / 5, rb.coins * 2,
                           1 + rb.scores / 300)
                         .ok())
                    return false;
                ++n;
            }
        }
        // Covers every player who is no robot, also those connected to another server on the same
        // database. Robots keep the status 4 they were seeded with.
        if (options.resetsOnlineStates &&
            !Exec(c, "UPDATE players SET status = 8 WHERE robot = 0 AND status <> 8"))
            return false;
        return true;
    });
    if (!r.committed) {
        Close();
        // problem is set only for a schema that is too new; for other failures NoteFault has
        // logged the cause.
        return problem ? *problem : std::string("cannot create or migrate the database's tables");
    }
    // Started last, when the tables exist and no later step can fail.
    writes_.Start();
    return std::nullopt;
}

void PgStore::Close() {
    // The queue stops before the pools go, because its writes need a connection from them. The
    // pools may be null, since Open calls this on a store not yet opened.
    writes_.Stop();
    if (readers_) readers_->CloseAll();
    if (writers_) writers_->CloseAll();
    readers_.reset();
    writers_.reset();
}

PGconn* PgStore::TxConn() const {
    return tTx.store == this ? tTx.conn : nullptr;
}

// ---------------------------------------------------------------- transactions

TxResult PgStore::Transact(const std::function<bool()>& body) {
    // A nested body that returns false loses only its own work, and the outer one may go on and
    // commit. If one of its statements failed, the fault stays noted and the outer commit is
    // refused as well.
    if (tTx.store == this) {
        // Nested: a savepoint inside the outer transaction.
        PGconn* c = tTx.conn;
        // The depth is 1 in the outermost body, so the names run sp1, sp2 and so on inwards. Calls
        // that follow one another reuse a name, and the server then means the newest savepoint.
        const std::string name = "sp" + std::to_string(tTx.depth);
        // After a noted failure the server would refuse the savepoint, so the body is not run at
        // all.
        if (tTx.failed || !Exec(c, ("SAVEPOINT " + name).c_str())) return {false, tTx.fault};
        ++tTx.depth;
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            --tTx.depth;
            // Undone before the exception goes on, so an outer body that catches it keeps its own
            // work without the nested part.
            Exec(c, ("ROLLBACK TO SAVEPOINT " + name).c_str());
            throw;
        }
        --tTx.depth;
        if (ok && !tTx.failed && Exec(c, ("RELEASE SAVEPOINT " + name).c_str())) return {true, StoreFault::None};
        // The failure stays noted: the outer transaction does not commit over a failed statement.
        const bool failed = tTx.failed;
        const StoreFault fault = tTx.fault;
        tTx.failed = false;
        Exec(c, ("ROLLBACK TO SAVEPOINT " + name).c_str());
        tTx.failed = failed;
        tTx.fault = fault;
        return {false, fault};
    }
    if (!writers_) return {false, StoreFault::Failed};
    // Another store's transaction on this thread is set aside until this one ends.
    const TxState outer = tTx;
    struct Restore {
        const TxState& s;
        ~Restore() { tTx = s; }
    } restore{outer};
    // Declared after restore and so destroyed before it: the connection is returned first, then
    // the outer state comes back, on an exception too.
    Lease lease(writers_.get());
    PGconn* c = lease.get();
    // Nothing has been started at this point, so the caller may simply try the whole call again.
    if (!c) return {false, StoreFault::Busy};
    // Set before BEGIN, so that a BEGIN that fails is already noted as this transaction's fault.
    tTx = TxState{this, c, 1, false, StoreFault::None};
    if (!Exec(c, "BEGIN")) return {false, tTx.fault};
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        Exec(c, "ROLLBACK");
        throw;
    }
    if (!ok || tTx.failed) {
        // Read before the ROLLBACK, whose own failure could otherwise be noted in its place. When
        // the body merely refused, the fault is None.
        const StoreFault fault = tTx.fault;
        Exec(c, "ROLLBACK");
        return {false, fault};
    }
    // A transaction the server aborted answers COMMIT with ROLLBACK: a refusal, not a success.
    std::string status;
    if (!Exec(c, "COMMIT", &status) || status != "COMMIT") {
        const StoreFault fault = tTx.failed ? tTx.fault : StoreFault::Failed;
        // Give throws away a connection that is still inside a transaction; rolling back here
        // keeps it usable.
        if (PQtransactionStatus(c) != PQTRANS_IDLE) Exec(c, "ROLLBACK");
        return {false, fault == StoreFault::None ? StoreFault::Failed : fault};
    }
    FaultsCleared();
    return {true, StoreFault::None};
}

// ---------------------------------------------------------------- the writer queue

void PgStore::Flush() {
    writes_.Flush();
}

// ---------------------------------------------------------------- reads

namespace {
// Runs `fn(conn)` on this thread's transaction's connection, or on a reading one for this call.
template <class Fn>
auto Read(PGconn* tx, PgStore::Pool* pool, Fn fn) {
    // On the transaction's own connection a read sees the changes not yet committed, which a
    // reader's connection would not. It also spares a thread that holds one connection from
    // waiting for another.
    if (tx) return fn(tx);
    Lease lease(pool);
    return fn(lease.get());
}
}  // namespace

// Gives nothing for an unknown id, and equally when the read fails. To change a player, call this
// and SavePlayer inside one Transact; outside a transaction no lock is taken.
std::optional<StoredPlayer> PgStore::GetPlayer(std::int32_t id) {
    // Inside a transaction the row is locked until it ends: a read-change-write of the player
    // elsewhere waits for this one instead of overwriting it.
    if (PGconn* tx = TxConn()) return Query(tx, PlayerSelect("WHERE id = $1 FOR UPDATE").c_str(), id).One(ReadPlayer);
    return Read(nullptr, readers_.get(),
                [&](PGconn* c) { return Query(c, PlayerSelect("WHERE id = $1").c_str(), id).One(ReadPlayer); });
}

std::vector<StoredPlayer> PgStore::Robots() {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, PlayerSelect("WHERE robot = 1 ORDER BY id").c_str()).All(ReadPlayer);
    });
}

// One direction is enough to look up, as AddFriendship stores each pair both ways.
std::vector<StoredPlayer> PgStore::Friends(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c,
                     PlayerSelect("WHERE id IN (SELECT friend_id FROM friendships WHERE player_id = $1) ORDER BY id")
                         .c_str(),
                     playerId)
            .All(ReadPlayer);
    });
}

bool PgStore::AreFriends(std::int32_t a, std::int32_t b) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, "SELECT 1 FROM friendships WHERE player_id = $1 AND friend_id = $2", a, b).Rows() > 0;
    });
}

bool PgStore::AddFriendship(std::int32_t a, std::int32_t b) {
    // A player cannot be a friend of themselves; the count of two players below could not come
    // true for a single id either.
    if (a == b) return false;
    return Write([&] {
        PGconn* c = TxConn();
        // Counted, not locked: two friendships made at once in opposite order must not deadlock.
        Query both(c, "SELECT count(*) FROM players WHERE id IN ($1, $2)", a, b);
        // An unknown id is turned into a plain refusal. Left to the foreign key it would be a
        // failed statement, which spoils a transaction around this call.
        if (!both.ok() || both.Int64(0, 0) != 2) return false;
        const char* link =
            "INSERT INTO friendships(player_id, friend_id) VALUES($1, $2), ($2, $1) ON CONFLICT DO NOTHING";
        // One statement writes both directions, so a friendship is not left one-sided. Rows that
        // exist already are skipped and still count as success.
        return Query(c, link, a, b).ok();
    });
}

// Checks the players at once and leaves the insert to the queue. True therefore means that both
// players exist, not that the friendship is stored; AddFriendship checks again when its turn
// comes.
bool PgStore::QueueFriendship(std::int32_t a, std::int32_t b) {
    if (a == b) return false;
    // Reads past any transaction of this thread, so a player created in one that is still open is
    // not found.
    const bool known = Read(nullptr, readers_.get(), [&](PGconn* c) {
        Query both(c, "SELECT count(*) FROM players WHERE id IN ($1, $2)", a, b);
        return both.ok() && both.Int64(0, 0) == 2;
    });
    if (!known) return false;
    Queue([this, a, b] { AddFriendship(a, b); });
    return true;
}

void PgStore::SetStatus(std::int32_t id, std::int32_t status) {
    // The outcome is not looked at: an unknown id changes no row and the caller hears nothing of
    // it.
    Queue([this, id, status] { Query(TxConn(), "UPDATE players SET status = $2 WHERE id = $1", id, status); });
}

void PgStore::ResetPlayerStatus(std::int32_t id) {
    SetStatus(id, kOffline);
}

void PgStore::RecordBattle(std::int32_t playerId, std::int32_t level) {
    Queue([this, playerId, level] {
        // Selecting from players makes the insert a no-op for a robot or an unknown id, where
        // plain values would store the one and break the foreign key on the other.
        Query(TxConn(), "INSERT INTO battles(player_id, level) SELECT id, $2 FROM players WHERE id = $1 AND robot = 0",
              playerId, level);
    });
}

std::optional<StoredPlayer> PgStore::FindGuestByDevice(const std::string& deviceid) {
    // A player with a facebookid is no guest, even on the same device. The device column is not
    // unique, so the lowest id wins and repeated calls agree.
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c,
                     PlayerSelect("WHERE deviceid = $1 AND facebookid = '' AND robot = 0 ORDER BY id LIMIT 1").c_str(),
                     deviceid)
            .One(ReadPlayer);
    });
}

std::optional<StoredPlayer> PgStore::FindByFacebook(const std::string& facebookid) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, PlayerSelect("WHERE facebookid = $1 AND robot = 0 ORDER BY id LIMIT 1").c_str(), facebookid)
            .One(ReadPlayer);
    });
}

// p.id is not used, as the database hands out the id. The row is read back at the end, so the
// caller gets it as it was stored.
std::optional<StoredPlayer> PgStore::CreatePlayer(const StoredPlayer& p, int robotFriends) {
    std::optional<StoredPlayer> made;
    bool ok = Write([&] {
        PGconn* c = TxConn();
        Query ins(c,
                  "INSERT INTO players(robot, deviceid, facebookid, name, icon, coins, life, life_due_at,"
                  " scores, answer_count, correct_count, fight_count, winning_count, winning_streak_count,"
                  " max_winning_streak_count, total_coins, coins_max_rank, scores_max_rank, status)"
                  " VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19)"
                  " RETURNING id",
                  p.robot, p.deviceid, p.facebookid, p.name, p.icon, p.coins, p.life, p.lifeDueAt, p.scores,
                  p.answer_count, p.correct_count, p.fight_count, p.winning_count, p.winning_streak_count,
                  p.max_winning_streak_count, p.total_coins, p.coins_max_rank, p.scores_max_rank, p.status);
        if (ins.Rows() != 1) return false;
        const std::int32_t id = ins.Int(0, 0);
        // With seeded robots 1 to 20 and a limit of 3, player 21 gets robots 20, 7 and 17, whose
        // keys are 0, 1 and 2; player 22 gets 10, 20 and 7.
        if (robotFriends > 0) {
            // Robots are spread over the new players, so friends' rooms differ between accounts.
            Query robots(c, "SELECT id FROM players WHERE robot = 1 ORDER BY (id * 7 + $1) % 23, id LIMIT $2", id,
                         static_cast<std::int32_t>(robotFriends));
            if (!robots.ok()) return false;
            // Each friendship runs as a savepoint inside this write; a refusal makes the body
            // return false, which undoes the new player too.
            for (int r = 0; r < robots.Rows(); ++r)
                if (!AddFriendship(id, robots.Int(r, 0))) return false;
        }
        made = Query(c, PlayerSelect("WHERE id = $1").c_str(), id).One(ReadPlayer);
        return made.has_value();
    });
    // made can be filled before the commit fails, and a player that was not stored must not be
    // returned.
    if (!ok) made.reset();
    return made;
}

// Writes every field except robot and leaves task_day to SetTaskDay. Changes made to the row since
// p was read are overwritten, so p should come from GetPlayer in the same transaction.
bool PgStore::SavePlayer(const StoredPlayer& p) {
    return Write([&] {
        Query q(TxConn(),
                "UPDATE players SET deviceid = $2, facebookid = $3, name = $4, icon = $5, coins = $6,"
                " life = $7, life_due_at = $8, scores = $9, answer_count = $10, correct_count = $11,"
                " fight_count = $12, winning_count = $13, winning_streak_count = $14,"
                " max_winning_streak_count = $15, total_coins = $16, coins_max_rank = $17,"
                " scores_max_rank = $18, status = $19 WHERE id = $1",
                p.id, p.deviceid, p.facebookid, p.name, p.icon, p.coins, p.life, p.lifeDueAt, p.scores,
                p.answer_count, p.correct_count, p.fight_count, p.winning_count, p.winning_streak_count,
                p.max_winning_streak_count, p.total_coins, p.coins_max_rank, p.scores_max_rank, p.status);
        // PostgreSQL also counts a row whose values stay the same, so 0 means that the id is
        // unknown.
        return q.ok() && q.Changed() == 1;
    });
}

// Equal scores are ordered by the lower id, as in Place, so a player's position in this list and
// their rank agree.
std::vector<StoredPlayer> PgStore::TopByScores(int limit) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, PlayerSelect("ORDER BY scores DESC, id ASC LIMIT $1").c_str(), static_cast<std::int32_t>(limit))
            .All(ReadPlayer);
    });
}

// With scores 900, 800, 800 and 700 for ids 1 to 4, player 3 has one ahead by value and one level
// but older, so 1 + 1 + 1 = 3. An unknown player gives 0, which is no valid place.
std::int32_t PgStore::Place(const char* column, std::int32_t id) {
    // Two range counts on the (column DESC, id) index: those ahead by value, and those level with
    // the player but older.
    const std::string col = column;  // a fixed column name of ours, never input
    // A column name cannot be a bound parameter, hence the joined text; the id still goes in as
    // $1.
    const std::string sql = "SELECT (SELECT count(*) FROM players q WHERE q." + col + " > p." + col +
                            ") + (SELECT count(*) FROM players q WHERE q." + col + " = p." + col +
                            " AND q.id < p.id) + 1 FROM players p WHERE p.id = $1";
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, sql.c_str(), id).One([](const Query& q, int r) { return q.Int(r, 0); }).value_or(0);
    });
}

std::int32_t PgStore::ScoresRank(std::int32_t id) {
    return Place("scores", id);
}

std::int32_t PgStore::CoinsRank(std::int32_t id) {
    return Place("coins", id);
}

// ---------------------------------------------------------------- strict sessions and replays

bool PgStore::SetSessionNonce(std::int32_t playerId, const std::string& nonce) {
    // player_id is the primary key of sessions, so a new nonce replaces the old one and a player
    // has at most one.
    return Write([&] {
        return Query(TxConn(),
                     "INSERT INTO sessions(player_id, nonce) VALUES($1, $2)"
                     " ON CONFLICT (player_id) DO UPDATE SET nonce = EXCLUDED.nonce",
                     playerId, nonce)
            .ok();
    });
}

// Empty stands both for a player without a session row and for a read that failed.
std::string PgStore::SessionNonce(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, "SELECT nonce FROM sessions WHERE player_id = $1", playerId)
            .One([](const Query& q, int r) { return q.Text(r, 0); })
            .value_or(std::string());
    });
}

bool PgStore::FirstSeen(const std::string& key, std::int32_t windowSeconds) {
    static std::atomic<unsigned> calls{0};
    // Kept by a digest: the key holds whatever bytes a request's headers carried. Times are the
    // database's, so every instance agrees on when a signature expires. One statement, committed
    // on its own: every signed request pays for this, so it costs one round trip.
    const std::string digest = Sha256Hex(key);
    // A row comes back only if the key is new or its old entry has expired. With a window of 300,
    // a key first seen at 1000 is kept until 1300: at 1200 no row returns and the answer is false,
    // at 1300 the entry is renewed to 1600 and the answer is true.
    auto remember = [&](PGconn* c) {
        Query q(c,
                "INSERT INTO replays(key, expires_at)"
                " VALUES($1, extract(epoch FROM clock_timestamp())::bigint + $2)"
                " ON CONFLICT (key) DO UPDATE SET expires_at = EXCLUDED.expires_at"
                " WHERE replays.expires_at <= extract(epoch FROM clock_timestamp())::bigint RETURNING 1",
                digest, windowSeconds);
        const bool first = q.ok() && q.Rows() == 1;
        // The counter starts at 0, so the first call sweeps out expired keys and then every 1024th
        // does. It is shared by all stores of the process, and the sweep does not alter the
        // answer.
        if (calls.fetch_add(1) % 1024 == 0)
            Query(c, "DELETE FROM replays WHERE expires_at <= extract(epoch FROM clock_timestamp())::bigint");
        return first;
    };
    // A store that cannot tell refuses: a replay is never let through for want of a database.
    if (PGconn* tx = TxConn()) return remember(tx);
    if (!writers_) return false;
    // No BEGIN here, so the server commits each statement by itself. A null connection makes the
    // Query fail, and the answer is then false.
    Lease lease(writers_.get());
    return remember(lease.get());
}

// ---------------------------------------------------------------- battles

std::optional<StoredBattle> PgStore::OpenBattle(std::int32_t playerId) {
    // Several battles may be open at once; the oldest unreported one is given, so they are closed
    // in the order they were recorded.
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c,
                     "SELECT id, player_id, level FROM battles WHERE player_id = $1 AND reported = 0 ORDER BY id"
                     " LIMIT 1",
                     playerId)
            .One([](const Query& q, int r) { return StoredBattle{q.Int64(r, 0), q.Int(r, 1), q.Int(r, 2)}; });
    });
}

bool PgStore::CloseBattle(std::int64_t battleId) {
    return Write([&] {
        // The test on reported sits in the statement itself: of two calls for the same battle only
        // one changes the row, and the other gets false.
        Query q(TxConn(), "UPDATE battles SET reported = 1 WHERE id = $1 AND reported = 0", battleId);
        return q.ok() && q.Changed() == 1;
    });
}

// ---------------------------------------------------------------- items

std::vector<StoredProp> PgStore::Props(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, "SELECT id, player_id, prop_id, count FROM player_props WHERE player_id = $1 ORDER BY prop_id",
                     playerId)
            .All(ReadProp);
    });
}

// Adds delta to the player's count and gives the new row, or nothing if the count would leave its
// range. With 3 in stock, -3 leaves a row with 0, while -5 would give -2 and is refused.
std::optional<StoredProp> PgStore::AddProp(std::int32_t playerId, std::int32_t propId, std::int32_t delta) {
    std::optional<StoredProp> out;
    bool ok = Write([&] {
        PGconn* c = TxConn();
        // The change is checked in the statement itself, so a refusal is no failed statement
        // (which would end the caller's whole transaction).
        if (!Query(c,
                   "INSERT INTO player_props(player_id, prop_id, count) VALUES($1, $2, 0)"
                   " ON CONFLICT (player_id, prop_id) DO NOTHING",
                   playerId, propId)
                 .ok())
            return false;
        // The range is tested in bigint, where the sum cannot overflow; the INTEGER addition runs
        // only for a row that passed the test.
        Query q(c,
                "UPDATE player_props SET count = count + $3 WHERE player_id = $1 AND prop_id = $2"
                " AND count::bigint + $3 BETWEEN 0 AND 2147483647 RETURNING id, player_id, prop_id, count",
                playerId, propId, static_cast<std::int64_t>(delta));
        out = q.One(ReadProp);
        return out.has_value();
    });
    if (!ok) out.reset();
    return out;
}

// ---------------------------------------------------------------- daily tasks

std::vector<StoredTask> PgStore::Tasks(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c,
                     "SELECT id, player_id, task_id, progress, gainreward FROM player_tasks WHERE player_id = $1"
                     " ORDER BY task_id",
                     playerId)
            .All(ReadTask);
    });
}

// Asking for a task also creates it: a missing row is added with progress 0 before the read, so
// this needs a write. Nothing comes back if the player does not exist, as the foreign key refuses
// the row.
std::optional<StoredTask> PgStore::Task(std::int32_t playerId, std::int32_t taskId) {
    std::optional<StoredTask> out;
    bool ok = Write([&] {
        PGconn* c = TxConn();
        if (!Query(c,
                   "INSERT INTO player_tasks(player_id, task_id, progress) VALUES($1, $2, 0)"
                   " ON CONFLICT (player_id, task_id) DO NOTHING",
                   playerId, taskId)
                 .ok())
            return false;
        out = Query(c,
                    "SELECT id, player_id, task_id, progress, gainreward FROM player_tasks"
                    " WHERE player_id = $1 AND task_id = $2",
                    playerId, taskId)
                  .One(ReadTask);
        return out.has_value();
    });
    if (!ok) out.reset();
    return out;
}

bool PgStore::SaveTask(const StoredTask& t) {
    return Write([&] {
        // Finds the row by its own id, so t has to come from Tasks or Task; after a ClearTasks
        // that id is gone and the answer is false. A negative progress breaks the table's check
        // and counts as a failed statement.
        Query q(TxConn(), "UPDATE player_tasks SET progress = $2, gainreward = $3 WHERE id = $1", t.id, t.progress,
                t.gainreward);
        return q.ok() && q.Changed() == 1;
    });
}

bool PgStore::ClearTasks(std::int32_t playerId) {
    // Having no tasks to delete is a success too.
    return Write([&] { return Query(TxConn(), "DELETE FROM player_tasks WHERE player_id = $1", playerId).ok(); });
}

// An empty text is the column's default for a player whose day was not yet set; an unknown player
// gives the same.
std::string PgStore::TaskDay(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, "SELECT task_day FROM players WHERE id = $1", playerId)
            .One([](const Query& q, int r) { return q.Text(r, 0); })
            .value_or(std::string());
    });
}

bool PgStore::SetTaskDay(std::int32_t playerId, const std::string& day) {
    // Only the statement's success is reported, so an unknown player also gives true.
    return Write(
        [&] { return Query(TxConn(), "UPDATE players SET task_day = $2 WHERE id = $1", playerId, day).ok(); });
}

// ---------------------------------------------------------------- achievements

std::vector<StoredAchievement> PgStore::Achievements(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c,
                     "SELECT id, player_id, achievement_id FROM player_achievements WHERE player_id = $1"
                     " ORDER BY achievement_id",
                     playerId)
            .All([](const Query& q, int r) { return StoredAchievement{q.Int64(r, 0), q.Int(r, 1), q.Int(r, 2)}; });
    });
}

bool PgStore::AddAchievement(std::int32_t playerId, std::int32_t achievementId) {
    bool added = false;
    Write([&] {
        Query q(TxConn(),
                "INSERT INTO player_achievements(player_id, achievement_id) VALUES($1, $2)"
                " ON CONFLICT (player_id, achievement_id) DO NOTHING",
                playerId, achievementId);
        if (!q.ok()) return false;
        // An achievement the player already has is no failure: the conflict changes no row, the
        // write succeeds and added stays false.
        added = q.Changed() == 1;
        return true;
    });
    return added;
}

// ---------------------------------------------------------------- battle results

bool PgStore::AddBattleResult(const BattleResult& r) {
    // An unknown player breaks the foreign key, which is a failed statement and also stops a
    // transaction around this call.
    return Write([&] {
        return Query(TxConn(),
                     "INSERT INTO battle_results(player_id, result, coins, scores, answer_count, correct_count)"
                     " VALUES($1, $2, $3, $4, $5, $6)",
                     r.playerId, r.result, r.coins, r.scores, r.answer_count, r.correct_count)
            .ok();
    });
}

// Ordered by row id, so the results come in the order in which their ids were handed out.
std::vector<PgStore::BattleResult> PgStore::BattleResults(std::int32_t playerId) {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c,
                     "SELECT player_id, result, coins, scores, answer_count, correct_count FROM battle_results"
                     " WHERE player_id = $1 ORDER BY id",
                     playerId)
            .All([](const Query& q, int r) {
                return BattleResult{q.Int(r, 0), q.Int(r, 1), q.Int(r, 2), q.Int(r, 3), q.Int(r, 4), q.Int(r, 5)};
            });
    });
}

// ---------------------------------------------------------------- log lines

TxResult PgStore::AddLogLine(const std::string& kind, const std::string& text) {
    return Transact([&] {
        PGconn* c = TxConn();
        // The text goes in as raw bytes, so it may hold zero bytes or broken encoding that a TEXT
        // column would refuse.
        Query ins(c, "INSERT INTO log_lines(kind, text) VALUES($1, $2) RETURNING id", kind, Bytes{text});
        if (ins.Rows() != 1) return false;
        const std::int64_t id = ins.Int64(0, 0);
        if (id % 256 == 0) return Query(c, "DELETE FROM log_lines WHERE id <= $1", id - kMaxLogLines).ok();
        return true;
    });
}

// Loads the whole table into memory, which the trimming in AddLogLine keeps bounded.
std::vector<PgStore::LogLine> PgStore::LogLines() {
    return Read(TxConn(), readers_.get(), [&](PGconn* c) {
        return Query(c, "SELECT id, kind, text FROM log_lines ORDER BY id").All([](const Query& q, int r) {
            return LogLine{q.Int64(r, 0), q.Text(r, 1), q.Blob(r, 2)};
        });
    });
}
