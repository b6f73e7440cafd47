// The player service and its store under load and attack, on loopback: nothing acknowledged is
// lost (a full disk gets refusals), the game server's store calls never wait on an HTTP request,
// idle clients cannot take every worker, bodies and log uploads are bounded, and the signed
// protocol's weak spots (battle reports, replays, other players' accounts) hold.
// QUIZ_ATTACK_FULL=1 runs the long forms (bench/attack).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "server/FailingDisk.h"
#include "server/PlayerServiceFixture.h"
#include "server/ServerStore.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// True when the variable is set, not empty and does not begin with 0. Only the first character
// counts, so "0" and "01" both keep the short forms.
bool FullRun() {
    const char* v = std::getenv("QUIZ_ATTACK_FULL");
    return v && *v && *v != '0';
}

// The fixture's service, started again with `change` applied to its options.
class AttackTest : public PlayerServiceFixture {
  protected:
    // Stops the running service and starts it with fresh options, so a test states only what
    // differs from salt and assets folder. The clock and the client are set after Start, because
    // the new run needs its own clock hook and may listen on another port.
    void Restart(const std::function<void(PlayerServiceOptions&)>& change) {
        service.Stop();
        PlayerServiceOptions o;
        o.salt = kSalt;
        o.assetsDir = dir.string();
        change(o);
        ASSERT_FALSE(service.Start(o).has_value());
        service.endpoints()->SetClock([this] { return now.load(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    void TearDown() override {
        // The switch is shared by the whole process. Clearing it here covers a test that left
        // early on a failed assertion, and it happens before the fixture shuts the service down.
        FailingDisk::Full() = false;
        PlayerServiceFixture::TearDown();
    }
    // Returns an object that is still open, so the caller adds the other fields and the brace:
    // P(7) + ",\"propId\":2}" gives {"playerId":7,"propId":2}.
    std::string P(int id) const { return "{\"playerId\":" + std::to_string(id); }
    // Reads the store directly, not over HTTP. The player must exist, as the result is
    // dereferenced unchecked.
    int Coins(int id) { return service.store().GetPlayer(id)->coins; }
};

// ---------------------------------------------------------------- a full disk

TEST_F(AttackTest, AFullDiskRefusesEveryChangeAndNothingIsAcknowledged) {
    // Installed before the restart, since the options refer to this disk by name when the database
    // is opened.
    FailingDisk::Install();
    Restart([](PlayerServiceOptions& o) { o.dbVfs = FailingDisk::kName; });
    const int id = LoginId("disk");
    const auto before = *service.store().GetPlayer(id);
    const auto players = service.store().TopByScores(100000).size();
    // The battle is recorded and flushed while there is still room, so the later report is refused
    // because of the disk and not for want of a battle.
    service.store().RecordBattle(id, 1);
    service.store().Flush();

    // Capturing begins after the setup, so only messages from the full disk onwards are counted.
    LogCapture log;
    FailingDisk::Full() = true;
    const struct {
        const char* name;
        std::string path, body;
    } changes[] = {
        {"room entry", "/player/update", P(id) + ",\"life\":-1,\"coins\":-10}"},
        {"battle report", "/player/update", P(id) + ",\"coins\":30,\"scores\":20,\"fight_result\":1}"},
        {"purchase", "/player/prop/update", P(id) + ",\"propId\":2}"},
        {"task", "/player/mission/update", P(id) + ",\"missionId\":1,\"progress\":1}"},
        {"login", "/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"disk"})"},
        {"new player", "/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"another"})"},
        {"log upload", "/log/upload/info", "a line"},
    };
    // Each change must get a 503, a nonzero code and no data. A client that read only the body
    // would still see the refusal.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        int status = 0;
        Json j = Post(c.path, c.body, &status);
        EXPECT_EQ(status, 503) << j.dump();
        EXPECT_NE(j.value("code", 0), 0) << j.dump();
        EXPECT_TRUE(!j.contains("data") || j["data"].is_null()) << "a refusal claims no record";
    }
    // One line for the cause, however many writes failed.
    EXPECT_EQ(log.Count("disk is full"), 1);
    FailingDisk::Full() = false;

    const auto after = *service.store().GetPlayer(id);
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.life, before.life);
    EXPECT_EQ(after.fight_count, before.fight_count);
    EXPECT_TRUE(service.store().Props(id).empty());
    EXPECT_TRUE(service.store().LogLines().empty());
    // The same number of players as before: the refused login of the unknown device left no record
    // behind.
    EXPECT_EQ(service.store().TopByScores(100000).size(), players);
    EXPECT_TRUE(service.store().OpenBattle(id)) << "the battle still waits for its report";
    // Once there is room again the same changes go through.
    EXPECT_EQ(Post("/player/update", P(id) + ",\"life\":-1,\"coins\":-10}")["code"], 0);
}

// ---------------------------------------------------------------- the store

// Places from the kept order equal a count over every player, after commits and after a
// transaction that was rolled back.
TEST(StoreUnderLoad, RankingPlacesMatchACountOverAllPlayers) {
    ServerStore store;
    ASSERT_FALSE(store.Open(":memory:"));
    // A fixed seed makes the same players and changes on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<int> ids;
    for (int i = 0; i < 60; ++i) {
        StoredPlayer p;
        p.deviceid = "r" + std::to_string(i);
        // Eight possible scores among sixty players make ties certain, which is where the order is
        // easiest to get wrong.
        p.scores = static_cast<int>(rng() % 8) * 100;  // many ties
        p.coins = static_cast<int>(rng() % 5) * 1000;
        ids.push_back(store.CreatePlayer(p, 0)->id);
    }
    // Counts each player's place the slow way, over the whole list, and compares it with the
    // store's quick answer. The limit of 100000 is far above the number of players here, so nobody
    // is cut off.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        auto all = store.TopByScores(100000);
        for (const auto& p : all) {
            int byScores = 1, byCoins = 1;
            for (const auto& o : all) {
                // Equal values are ordered by the lower id. Scores of 700, 700 and 600 with ids 3,
                // 5 and 4 give places 1, 2 and 3, so no place is shared.
                byScores += o.scores > p.scores || (o.scores == p.scores && o.id < p.id);
                byCoins += o.coins > p.coins || (o.coins == p.coins && o.id < p.id);
            }
            ASSERT_EQ(store.ScoresRank(p.id), byScores) << p.id;
            ASSERT_EQ(store.CoinsRank(p.id), byCoins) << p.id;
        }
    };
    check("seeded");
    // Random saves move players up, down and into new ties, which tests that the kept order
    // follows updates as well as inserts.
    for (int round = 0; round < 40; ++round) {
        auto p = *store.GetPlayer(ids[rng() % ids.size()]);
        p.scores = static_cast<int>(rng() % 8) * 100;
        p.coins = static_cast<int>(rng() % 5) * 1000;
        ASSERT_TRUE(store.SavePlayer(p));
    }
    check("after saves");
    auto p = *store.GetPlayer(ids[0]);
    const int placeBefore = store.ScoresRank(p.id);
    // Returning false rolls the transaction back. The local p keeps its million afterwards, so
    // only its id is used from here on.
    store.InTransaction([&] {
        p.scores = 1'000'000;
        store.SavePlayer(p);
        EXPECT_EQ(store.ScoresRank(p.id), 1) << "inside the transaction its own change counts";
        return false;
    });
    EXPECT_EQ(store.ScoresRank(p.id), placeBefore);
    check("after a rollback");
    // An unknown id gives 0, which is no real place since places begin at 1.
    EXPECT_EQ(store.ScoresRank(999999), 0);
}

TEST(StoreUnderLoad, OnlineStatesStartOfflineAfterAStopOrAKill) {
    const auto file =
        std::filesystem::temp_directory_path() / ("status-" + std::to_string(::getpid()) + ".db");
    // In write-ahead mode SQLite keeps two side files next to the database. Both must go with it,
    // or leftovers could be picked up by the next database of the same name.
    auto clean = [&] {
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
    };
    clean();
    int id = 0;
    {
        ServerStore store;
        ASSERT_FALSE(store.Open(file.string()));
        StoredPlayer p;
        p.deviceid = "s";
        id = store.CreatePlayer(p, 0)->id;
        store.SetStatus(id, 2);  // in a battle
        // Flush waits for the queued status change, so the battle status is really in the store
        // before the next line reads it.
        store.Flush();
        ASSERT_EQ(store.GetPlayer(id)->status, 2);
    }
    // The first store went out of scope without an explicit Close. This one opens the same file
    // and must not take over the battle status left there.
    ServerStore store;
    ASSERT_FALSE(store.Open(file.string()));
    EXPECT_EQ(store.GetPlayer(id)->status, 8);
    EXPECT_EQ(store.Robots().front().status, 4) << "robots stay online";
    // The second way to end up offline: a player set online again is reset on an open store.
    store.SetStatus(id, 1);
    store.ResetPlayerStatus(id);
    store.Flush();
    EXPECT_EQ(store.GetPlayer(id)->status, 8);
    // Closed before the files are removed.
    store.Close();
    clean();
}

// ---------------------------------------------------------------- the HTTP server

TEST_F(AttackTest, IdleKeepAliveClientsCannotTakeEveryWorker) {
    // More idle connections than a worker per core, none of which ever sends a request.
    const int idle = static_cast<int>(std::thread::hardware_concurrency()) + 24;
    std::vector<int> sockets;
    for (int i = 0; i < idle; ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(service.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        sockets.push_back(s);
    }
    httplib::Client c("127.0.0.1", service.port());
    // Under the 2 s after which the service drops an idle connection, so a request served only
    // once the idle ones were let go still fails; with room for a busy machine.
    c.set_connection_timeout(1, 500000);
    c.set_read_timeout(1, 500000);
    // The client does not ask for keep-alive, so each of the twenty requests opens its own
    // connection and has to find a free worker while the idle ones are held open.
    for (int i = 0; i < 20; ++i) {
        auto r = c.Get("/res/version");
        ASSERT_TRUE(r) << "request " << i << " was not served beside " << idle << " idle clients";
        EXPECT_EQ(r->status, 200);
    }
    // And the idle ones are let go after a bounded time.
    timeval tv{6, 0};
    setsockopt(sockets[0], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char byte;
    EXPECT_EQ(::recv(sockets[0], &byte, 1, 0), 0) << "the server closes an idle connection";
    for (int s : sockets) ::close(s);
}

TEST_F(AttackTest, BodiesAreCappedWhateverTheirEncoding) {
    // The cap is 64 KiB, four of the 16 KiB chunks below.
    Restart([](PlayerServiceOptions& o) { o.maxBody = 64 * 1024; });
    const std::string chunk(16 * 1024, 'x');
    // 4 MiB in chunks, with no length announced.
    std::size_t sent = 0;
    // The headers sign an empty text and not the streamed bytes, yet a 403 for that would fail the
    // check below: the size limit has to answer first.
    auto r = client->Post(
        "/log/upload/info", SignedHeaders(kSalt, "", "1.5"),
        [&](size_t, httplib::DataSink& sink) {
            // 4u << 20 is 4194304 bytes, or 256 chunks. Only a server that takes them all lets the
            // provider reach this branch.
            if (sent >= 4u << 20) {
                sink.done();
                return true;
            }
            sent += chunk.size();
            return sink.write(chunk.data(), chunk.size());
        },
        "text/plain");
    // No answer at all is accepted too, because the server may close the connection while the
    // client is still writing and the 413 is then lost.
    EXPECT_TRUE(!r || r->status == 413) << (r ? r->status : -1) << " " << httplib::to_string(r.error());
    EXPECT_LT(sent, 4u << 20) << "the server stopped reading";
    // With a length: refused before it is read.
    std::string big(128 * 1024, 'y');
    auto r2 = client->Post("/log/upload/info", SignedHeaders(kSalt, big, "1.6"), big, "text/plain");
    EXPECT_TRUE(!r2 || r2->status == 413) << (r2 ? r2->status : -1) << " " << (r2 ? r2->body : "");
    EXPECT_TRUE(service.store().LogLines().empty());
    EXPECT_EQ(Get("/res/version")["code"], 0) << "still serving";
}

TEST_F(AttackTest, LogUploadsHaveAQuotaPerSender) {
    Restart([](PlayerServiceOptions& o) { o.logLinesPerMinute = 30; });
    int ok = 0, refused = 0;
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        // The line after this call adds 1 to one of the two counters for a 200 or a 429. Any other
        // status adds 0, so it leaves the totals short of 50 and shows up below.
        Post("/log/upload/error", "line " + std::to_string(i), &status);
        (status == 200 ? ok : refused) += status == 200 || status == 429;
    }
    EXPECT_EQ(ok, 30);
    EXPECT_EQ(refused, 20);
    // The store holds just the accepted lines; those over the quota were dropped and not kept for
    // later.
    EXPECT_EQ(service.store().LogLines().size(), 30u);
}

// ---------------------------------------------------------------- the signed protocol

TEST_F(AttackTest, BattleResultsNeedABattleTheGameServerRanAndCountOnce) {
    const int id = LoginId("fighter");
    const std::string win = P(id) +
                            ",\"coins\":30,\"scores\":20,\"answer_count\":10,\"correct_count\":7,"
                            "\"fight_result\":1}";
    // 200 reports with no battle played bring nothing.
    for (int i = 0; i < (FullRun() ? 200 : 20); ++i) EXPECT_NE(Post("/player/update", win)["code"], 0);
    // The starting gold is untouched by the refused reports.
    EXPECT_EQ(Coins(id), 500);

    service.store().RecordBattle(id, 1);
    // The order matters. Two reports out of bounds are refused and must leave the battle open, the
    // true result then uses it up, and the same report again finds no battle left.
    const struct {
        const char* name;
        std::string body;
        bool accepted;
    } reports[] = {
        {"more gold than the room pays", P(id) + ",\"coins\":1500,\"fight_result\":1}", false},
        {"a score below the room's loss", P(id) + ",\"scores\":-60,\"fight_result\":0}", false},
        {"the battle's own result", win, true},
        {"the same battle again", win, false},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Post("/player/update", r.body)["code"] == 0, r.accepted);
    }
    // 500 plus the 30 of the one accepted report.
    EXPECT_EQ(Coins(id), 530);
    EXPECT_EQ(service.store().BattleResults(id).size(), 1u);
}

TEST_F(AttackTest, AnExactReplayOfASignedRequestIsRefused) {
    const int id = LoginId("replayed");
    service.store().RecordBattle(id, 1);
    // Six battles are open in all, so a repeated report would find one to settle. Being a replay
    // is then the only ground for refusing it.
    for (int i = 0; i < 5; ++i) service.store().RecordBattle(id, 1);
    const std::string body = P(id) + ",\"coins\":30,\"fight_result\":1}";
    // Built once outside the loop, so the ten requests share time stamp, digests and body.
    const auto headers = SignedHeaders(kSalt, body, "77.25");
    int served = 0;
    for (int i = 0; i < 10; ++i) {
        auto r = client->Post("/player/update", headers, body, "application/json; charset=utf-8");
        ASSERT_TRUE(r);
        served += r->status == 200;
    }
    // One request passes and nine are refused, so the gold rises by 30 once.
    EXPECT_EQ(served, 1);
    EXPECT_EQ(Coins(id), 530);
}

// Returns HMAC-SHA256 as 64 lowercase hex characters. The key goes in as the text the login gave,
// without decoding it first.
std::string Hmac(const std::string& key, const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), d, &n);
    std::string out;
    char buf[3];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", d[i]);
        out += buf;
    }
    return out;
}

TEST_F(AttackTest, StrictAuthLetsASessionActForItsOwnPlayerOnly) {
    // Without the flag the login answer is as it always was.
    EXPECT_FALSE(Post("/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"plain"})")
                     .contains("sessionKey"));
    // From here on a login also hands out a session key, and a purchase must carry a session
    // header made with it.
    Restart([](PlayerServiceOptions& o) { o.strictAuth = true; });
    Json me = Post("/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"me"})");
    Json victim = Post("/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"victim"})");
    ASSERT_TRUE(me.contains("sessionKey"));
    const std::string key = me["sessionKey"];
    EXPECT_GE(key.size(), 32u);
    EXPECT_NE(key, victim["sessionKey"].get<std::string>());
    const int mine = me["data"]["id"], theirs = victim["data"]["id"];

    int step = 0;
    // Signs the request with the shared salt and, if a key is given, adds the session header for
    // sessionId. The id is separate from the player named in the body, so a case can make the two
    // disagree. A fresh time stamp rules out replay refusals.
    auto post = [&](const std::string& body, const std::string& sessionKey, int sessionId) {
        const std::string ts = "9." + std::to_string(step++);
        auto h = SignedHeaders(kSalt, body, ts);
        if (!sessionKey.empty())
            h.emplace("session", std::to_string(sessionId) + "." + Hmac(sessionKey, ts + "\n" + body));
        auto r = client->Post("/player/prop/update", h, body, "application/json; charset=utf-8");
        return r ? r->status : -1;
    };
    // Each of the first four cases has a valid salt signature and fails on the session alone: none
    // sent, a session for another player, a wrong key, or another player's id signed with one's
    // own key. The last one agrees in all parts and passes.
    const struct {
        const char* name;
        int target;
        std::string key;
        int sessionId;
        int status;
    } cases[] = {
        {"no session", mine, "", 0, 403},
        {"someone else's gold", theirs, key, mine, 403},
        {"a made-up key", mine, "00", mine, 403},
        {"claiming their session", theirs, key, theirs, 403},
        {"own gold, own session", mine, key, mine, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post(P(c.target) + ",\"propId\":2}", c.key, c.sessionId), c.status);
    }
    // The other player's gold is whole, and one item of 150 was paid from 500 here, so the four
    // refusals cost nobody anything.
    EXPECT_EQ(Coins(theirs), 500);
    EXPECT_EQ(Coins(mine), 350);
    // The request log must not hold the session key, since anyone who can read the log could then
    // sign as this player.
    for (const auto& line : service.RequestLog()) EXPECT_EQ(line.find(key), std::string::npos);
}

TEST_F(AttackTest, StrictSessionsOutliveARestartAndEndAtTheNextLogin) {
    // A database file is needed here, because the session has to survive the service being
    // stopped.
    const auto db = dir / "strict.db";
    auto strict = [&](PlayerServiceOptions& o) {
        o.strictAuth = true;
        o.dbFile = db.string();
    };
    Restart(strict);
    const std::string login = R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"keeps"})";
    Json first = Post("/player/login", login);
    const std::string key = first["sessionKey"];
    const int id = first["data"]["id"];
    int step = 0;
    // Buys one item with the given key. The step counter runs on across the restart, so no time
    // stamp is used twice.
    auto buy = [&](const std::string& sessionKey) {
        const std::string body = P(id) + ",\"propId\":2}";
        const std::string ts = "11." + std::to_string(step++);
        auto h = SignedHeaders(kSalt, body, ts);
        h.emplace("session", std::to_string(id) + "." + Hmac(sessionKey, ts + "\n" + body));
        auto r = client->Post("/player/prop/update", h, body, "application/json; charset=utf-8");
        return r ? r->status : -1;
    };
    EXPECT_EQ(buy(key), 200);
    Restart(strict);
    EXPECT_EQ(buy(key), 200) << "the session outlived the restart";
    // The same device logs in again, which replaces the key: the old one stops working and the new
    // one works at once.
    const std::string next = Post("/player/login", login)["sessionKey"];
    EXPECT_NE(next, key);
    EXPECT_EQ(buy(key), 403) << "a new login ends the old session";
    EXPECT_EQ(buy(next), 200);
    // With no path set in the options, the secret lies beside the database under this suffix. The
    // mask picks the group and other bits: mode 600 passes, 640 fails.
    const auto secret = std::filesystem::status(db.string() + ".session-secret").permissions();
    EXPECT_EQ(secret & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// ---------------------------------------------------------------- the ledger

// Players enter ranked rooms and report the battles the game server ran, from many clients at
// once; every change the service acknowledged is in the store, and every request is answered.
// Half way the disk fills up: from then on every answer is a refusal and nothing is lost.
TEST_F(AttackTest, EveryAcknowledgedChangeIsStoredAndAFullDiskLosesNothing) {
    FailingDisk::Install();
    Restart([](PlayerServiceOptions& o) { o.dbVfs = FailingDisk::kName; });
    // The short form makes 40 times 5, or 200 rounds, shared by 8 clients; the long form makes
    // 1000 rounds for 16.
    const int players = FullRun() ? 200 : 40, battles = 5, clients = FullRun() ? 16 : 8;
    std::vector<int> ids;
    for (int i = 0; i < players; ++i) ids.push_back(LoginId("ledger-" + std::to_string(i)));
    // The game server ran every battle (its record goes in through the store's queue).
    for (int id : ids)
        for (int b = 0; b < battles; ++b) service.store().RecordBattle(id, 1);

    // Guards the map below, which all client threads write to. The counters are atomic and need no
    // lock.
    std::mutex mu;
    std::map<int, int> acknowledged;  // player -> gold change the service confirmed
    std::atomic<int> timeouts{0}, answered{0}, okWhileFull{0}, refusedWhileFull{0};
    std::atomic<bool> full{false};
    std::atomic<int> next{0};
    const int total = players * battles;
    // One client's loop. It takes round numbers from the shared counter until they run out, so
    // each round is played by exactly one thread, and it sends two requests per round: an entry
    // for 10 gold and a report that brings 30.
    auto work = [&] {
        httplib::Client c("127.0.0.1", service.port());
        c.set_read_timeout(10, 0);
        for (int k; (k = next++) < total;) {
            // Only the thread that draws the middle round gets here. The assignment runs from
            // right to left, so the disk is already full when the flag turns true.
            if (k == total / 2) full = FailingDisk::Full() = true;
            const int id = ids[static_cast<std::size_t>(k % players)];
            for (const auto& [body, delta] : {std::pair{P(id) + ",\"coins\":-10}", -10},
                                              std::pair{P(id) + ",\"coins\":30,\"fight_result\":1}", 30}}) {
                // The round and the shifted delta make each time stamp unique: round 12 sends
                // 12.90 for the entry and 12.130 for the report.
                const std::string ts = std::to_string(k) + "." + std::to_string(delta + 100);
                // Read before sending. A request on its way when the disk fills may end either
                // way, so it is left out of both counts for the full disk.
                const bool wasFull = full;
                auto r = c.Post("/player/update", SignedHeaders(kSalt, body, ts), body, "application/json");
                if (!r) {
                    ++timeouts;
                    continue;
                }
                ++answered;
                auto j = Json::parse(r->body, nullptr, false);
                // Both the status and the code must say yes. Unreadable JSON does not throw here,
                // it becomes a discarded value.
                const bool ok = r->status == 200 && j.value("code", -1) == 0;
                if (wasFull) (ok ? okWhileFull : refusedWhileFull)++;
                if (ok) {
                    std::scoped_lock lock(mu);
                    // Only confirmed changes are added up, so this map is what the clients were
                    // told and the store is measured against it.
                    acknowledged[id] += delta;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) threads.emplace_back(work);
    // The checks below read the map without the lock, which is sound only once the threads have
    // ended.
    for (auto& t : threads) t.join();
    FailingDisk::Full() = false;

    EXPECT_EQ(timeouts, 0);
    // Each round sends two requests, so the short form expects 400 answers, refusals included.
    EXPECT_EQ(answered, total * 2);
    EXPECT_EQ(okWhileFull, 0) << "nothing is acknowledged while the disk is full";
    EXPECT_GT(refusedWhileFull, 0);
    int stored = 0;
    for (int id : ids) {
        // A player with three confirmed rounds must have 500 + 3 * 20 = 560. More would be a
        // change stored but refused, less a confirmed one lost. A player with nothing confirmed
        // gets 0 from the map and keeps 500.
        EXPECT_EQ(Coins(id), 500 + acknowledged[id]) << "player " << id;
        stored += acknowledged[id] != 0;
    }
    // Keeps the test from passing when no change went through at all, since the sums would then
    // agree trivially.
    EXPECT_GT(stored, 0);
}

}  // namespace
