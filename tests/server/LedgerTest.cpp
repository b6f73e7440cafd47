// The ledger through both services, as the client drives them: players log in over HTTP, pay
// each ranked room's fee, play the battle on the game server over UDP (framework clients that
// answer every question), and report the settlement to the player service. Every change the
// service acknowledged is then in the store, nothing it refused is, and no call went unanswered.
// A second run fills the disk half way: from then on every answer is a refusal.
// Short form here; QUIZ_ATTACK_FULL=1 (bench/attack) runs 200 players x 5 battles.
// The RPC headers come first: zlib (through httplib) declares a global Byte.
#include "server/GameTestPeers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "rpc/UdpRealRpcConnection.h"
#include "server/FailingDisk.h"
#include "server/PlayerService.h"
#include "server/PlayerServiceFixture.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"

namespace {

using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

bool FullRun() {
    const char* v = std::getenv("QUIZ_ATTACK_FULL");
    return v && *v && *v != '0';
}

std::vector<std::int32_t> IntList(const std::string& text) {
    std::vector<std::int32_t> out;
    std::stringstream s(text);
    for (std::string item; std::getline(s, item, ',');) out.push_back(std::stoi(item));
    return out;
}

// A ranked room's row of the shipped ranking table.
struct RoomRow {
    std::int32_t spend = 0;
    std::vector<std::int32_t> gold, count;  // by place, 1 first
};

std::vector<RoomRow> RankingRows() {
    std::ifstream in(std::string(QUIZ_ASSETS_DIR) + "/Json/RankingConfig.json");
    Json t = Json::parse(in);
    std::vector<RoomRow> rows;
    for (const auto& r : t["datas"])
        rows.push_back({r["spend"].get<std::int32_t>(), IntList(r["gold"]), IntList(r["count"])});
    return rows;
}

// "/player/update" as the client writes it: playerId, each amount that is not 0, fight_result
// when the change reports a battle.
std::string UpdateBody(std::int32_t id, std::int32_t life, std::int32_t coins, std::int32_t scores,
                       std::int32_t answers, std::int32_t correct, std::int32_t fight) {
    nlohmann::ordered_json o;
    o["playerId"] = id;
    if (life != 0) o["life"] = life;
    if (coins != 0) o["coins"] = coins;
    if (scores != 0) o["scores"] = scores;
    if (answers != 0) o["answer_count"] = answers;
    if (correct != 0) o["correct_count"] = correct;
    if (fight != -1) o["fight_result"] = fight;
    return o.dump();
}

// What the store must hold for a player: the login record plus every acknowledged change.
struct Expected {
    std::int32_t coins = 0, life = 0, scores = 0, fights = 0, wins = 0, answers = 0, correct = 0;
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Expected& e) {
    return o << "coins " << e.coins << " life " << e.life << " scores " << e.scores << " fights " << e.fights
             << " wins " << e.wins << " answers " << e.answers << " correct " << e.correct;
}

Expected FromRecord(const Json& p) {
    return {p.value("coins", -1),        p.value("life", -1),          p.value("scores", -1),
            p.value("fight_count", -1),  p.value("winning_count", -1), p.value("answer_count", -1),
            p.value("correct_count", -1)};
}

Expected FromStore(const StoredPlayer& p) {
    return {p.coins, p.life, p.scores, p.fight_count, p.winning_count, p.answer_count, p.correct_count};
}

// A framework client with a connection of its own. The process-wide connection manager keeps one
// connection per server address, which a real client (one player per process) never notices;
// here every player needs its own socket, or the server sees one sender for all of them.
class OwnSocketClient : public RpcUdpDuplexClient {
  public:
    bool ConnectOwn(const std::string& host, std::int32_t serverPort) {
        auto c = UdpRealRpcConnection::Create(host, serverPort, RpcConnectionType::UDP_DUPLEX);
        if (!c) return false;
        c->Dispatcher(dispatcher);
        c->StartReading();
        std::scoped_lock lock(lock_);
        conn = std::move(c);
        return true;
    }
};

class LedgerTest : public ::testing::Test {
  protected:
    static constexpr const char* kSalt = "l3dG3r!";

    void SetUp() override {
        FailingDisk::Install();
        dir = std::filesystem::temp_directory_path() /
              ("ledger-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // As quizserver wires them: the game server binds, the service starts on the shared
        // store, then the game thread runs.
        GameServerOptions g;
        g.assetsDir = QUIZ_ASSETS_DIR;
        g.pace = GamePace::Fast();
        g.seed = 11;
        g.directory = &directory;
        ASSERT_FALSE(game.Bind(g));
        PlayerServiceOptions p;
        p.salt = kSalt;
        p.assetsDir = QUIZ_ASSETS_DIR;
        p.dbFile = (dir / "ledger.db").string();
        p.dbVfs = FailingDisk::kName;
        p.rpcEndpoint = "127.0.0.1:" + std::to_string(game.port());
        ASSERT_FALSE(service.Start(p).has_value());
        // A still clock: no point of strength comes due during the run.
        service.endpoints()->SetClock([] { return std::int64_t{1'700'000'000}; });
        game.Run();
    }
    void TearDown() override {
        FailingDisk::Full() = false;
        game.Stop();
        service.Stop();
        std::filesystem::remove_all(dir);
    }

    // Totals of one run.
    struct Run {
        std::atomic<int> timeouts{0};          // HTTP calls without an answer, UDP waits past their deadline
        std::atomic<int> acknowledged{0};      // changes answered with code 0
        std::atomic<int> reports{0};           // battle reports acknowledged
        std::atomic<int> okWhileFull{0};       // acknowledged although sent after the disk filled
        std::atomic<int> refusedWhileFull{0};  // refused (with 503) after the disk filled
        std::mutex mu;                         // guards faults
        std::vector<std::string> faults;       // anything else that went wrong, per player
    };

    // Plays `players` players x `battles` ranked battles at once. With `fillAfter` > 0 the disk
    // fills once that many changes were acknowledged.
    void Play(int players, int battles, int fillAfter, Run& run, std::vector<std::int32_t>& ids,
              std::vector<Expected>& expected) {
        const std::vector<RoomRow> rows = RankingRows();
        ASSERT_GE(rows.size(), 2u);
        ids.assign(static_cast<std::size_t>(players), 0);
        expected.assign(static_cast<std::size_t>(players), {});
        const auto start = SteadyClock::now();
        std::atomic<bool> full{false};
        auto fault = [&](int i, const std::string& what) {
            std::scoped_lock lock(run.mu);
            run.faults.push_back("player " + std::to_string(i) + ": " + what);
        };
        auto player = [&](int i) {
            httplib::Client http("127.0.0.1", service.port());
            http.set_connection_timeout(5, 0);
            http.set_read_timeout(10, 0);
            // A signed POST as the client sends it; the answer, or nothing (counted) when none came.
            auto post = [&](const std::string& path, const std::string& body, bool* sentWhileFull,
                            int* status) -> std::optional<Json> {
                const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
                char ts[32];
                std::snprintf(ts, sizeof ts, "%.7g", static_cast<double>(static_cast<float>(seconds + 1.0)));
                *sentWhileFull = full;
                const auto sent = SteadyClock::now();
                auto r =
                    http.Post(path, SignedHeaders(kSalt, body, ts), body, "application/json; charset=utf-8");
                if (!r) {
                    ++run.timeouts;
                    fault(i, path + ": no answer (" + httplib::to_string(r.error()) + " after " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    SteadyClock::now() - sent)
                                                    .count()) +
                                 " ms)");
                    return std::nullopt;
                }
                *status = r->status;
                return Json::parse(r->body, nullptr, false);
            };
            // Counts an answer; true when it acknowledged the change.
            auto settle = [&](const std::optional<Json>& j, bool whileFull, int status) {
                const bool ok = j && j->is_object() && j->value("code", -1) == 0;
                if (whileFull) {
                    (ok ? run.okWhileFull : run.refusedWhileFull)++;
                    if (!ok && status != 503)
                        fault(i, "refused on a full disk with HTTP " + std::to_string(status));
                } else if (!ok && j && !full) {
                    // (One on its way when the disk filled may be refused or stored.)
                    fault(i, "refused with room on the disk: " + j->dump());
                }
                if (ok && ++run.acknowledged == fillAfter) full = FailingDisk::Full() = true;
                return ok;
            };

            bool whileFull = false;
            int status = 0;
            const std::string device = "ledger-" + std::to_string(i);
            auto login =
                post("/player/login", R"({"fbId":"","fbName":"","fbIcon":"","deviceId":")" + device + "\"}",
                     &whileFull, &status);
            if (!login || login->value("code", -1) != 0) {
                if (login) fault(i, "login refused: " + login->dump());
                return;
            }
            const std::int32_t uid = (*login)["data"]["id"];
            ids[static_cast<std::size_t>(i)] = uid;
            Expected& want = expected[static_cast<std::size_t>(i)];
            want = FromRecord((*login)["data"]);

            auto recorder = std::make_shared<GameCallbackRecorder>();
            auto udp = std::make_shared<OwnSocketClient>();
            udp->Callback(recorder);
            if (!udp->ConnectOwn("127.0.0.1", game.port())) {
                fault(i, "no UDP connection");
                return;
            }
            // Some right, some wrong: places and results differ between players and battles.
            recorder->OnQuestion([udp, uid](std::int32_t questId, std::int32_t mark) {
                udp->Service("roomServer.finisheQuestion", {uid, questId, (mark + uid) % 3 != 0});
            });
            udp->Service("playerServer.login", {uid});
            const int level = 1 + i % 2;
            const RoomRow& row = rows[static_cast<std::size_t>(level - 1)];
            for (int b = 0; b < battles; ++b) {
                if (!udp->InvokeSync("playerServer.heartbeat", {uid}, 5000)) {
                    ++run.timeouts;
                    fault(i, "heartbeat unanswered");
                    break;
                }
                // The room's fee first; a client that was refused does not play.
                auto paid =
                    post("/player/update", UpdateBody(uid, -1, -row.spend, 0, 0, 0, -1), &whileFull, &status);
                if (!settle(paid, whileFull, status)) break;
                want.coins -= row.spend;
                want.life -= 1;
                if (FromRecord((*paid)["data"]) != want)
                    fault(i, "fee answer " + (*paid)["data"].dump() + " is not the ledger's");

                const std::size_t before = recorder->Calls().size();
                udp->Service("roomServer.matchingRoom", {uid, level});
                if (!WaitFor([&] { return recorder->Count("gameEnd") == b + 1; }, std::chrono::seconds(30))) {
                    ++run.timeouts;
                    fault(i, "battle " + std::to_string(b) + " never ended (rooms " +
                                 std::to_string(recorder->Count("playersInRoom")) + ", questions " +
                                 std::to_string(recorder->Count("question")) + ", errors " +
                                 std::to_string(recorder->Count("errorCode")) + ")");
                    break;
                }
                // The settlement: places by right answers (ties share a place), the room's
                // gold and score for the place, a win for the first four.
                std::map<std::int32_t, int> right;
                int mine = 0, answered = 0;
                const auto calls = recorder->Calls();
                for (std::size_t k = before; k < calls.size(); ++k) {
                    const GameCall& c = calls[k];
                    if (c.method != "playerRank") continue;
                    right[c.ints[0]] += c.ints[2];
                    if (c.ints[0] == uid) ++answered, mine += c.ints[2];
                }
                std::set<int> better;
                for (const auto& [id, n] : right)
                    if (n > mine) better.insert(n);
                const auto place = static_cast<std::size_t>(better.size() + 1);
                const std::int32_t coins = place <= row.gold.size() ? row.gold[place - 1] : 0;
                const std::int32_t scores = place <= row.count.size() ? row.count[place - 1] : 0;
                const int won = place < 5 ? 1 : 0;
                auto reported = post("/player/update", UpdateBody(uid, 0, coins, scores, answered, mine, won),
                                     &whileFull, &status);
                if (!settle(reported, whileFull, status)) break;
                ++run.reports;
                want.coins += coins;
                want.scores = std::max(0, want.scores + scores);
                want.fights += 1;
                want.wins += won;
                want.answers += answered;
                want.correct += mine;
                if (FromRecord((*reported)["data"]) != want)
                    fault(i, "report answer " + (*reported)["data"].dump() + " is not the ledger's");
            }
            recorder->OnQuestion(nullptr);  // the hook holds the client, which holds the recorder
            udp->Close();
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < players; ++i) threads.emplace_back(player, i);
        for (auto& t : threads) t.join();
        FailingDisk::Full() = false;
        service.store().Flush();
    }

    static std::string Faults(Run& run) {
        std::scoped_lock lock(run.mu);
        std::string out = std::to_string(run.faults.size()) + " faults:";
        for (std::size_t i = 0; i < run.faults.size() && i < 12; ++i) out += "\n  " + run.faults[i];
        return out;
    }

    // Every player's stored record is its ledger, and its battle results are the reports.
    void ExpectStoredAsAcknowledged(const std::vector<std::int32_t>& ids,
                                    const std::vector<Expected>& expected) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == 0) continue;
            auto stored = service.store().GetPlayer(ids[i]);
            ASSERT_TRUE(stored) << ids[i];
            EXPECT_EQ(FromStore(*stored), expected[i]) << "player " << ids[i];
            EXPECT_EQ(static_cast<int>(service.store().BattleResults(ids[i]).size()), expected[i].fights)
                << "player " << ids[i];
        }
    }

    std::filesystem::path dir;
    PlayerService service;
    StoreDirectory directory{service.store()};
    GameServer game;
};

TEST_F(LedgerTest, EveryAcknowledgedChangeOfEveryBattleIsStored) {
    const int players = FullRun() ? 200 : 24, battles = 5;
    Run run;
    std::vector<std::int32_t> ids;
    std::vector<Expected> expected;
    Play(players, battles, 0, run, ids, expected);
    EXPECT_EQ(run.timeouts, 0);
    EXPECT_TRUE(run.faults.empty()) << Faults(run);
    EXPECT_EQ(run.reports, players * battles);
    EXPECT_EQ(run.acknowledged, players * battles * 2);
    ExpectStoredAsAcknowledged(ids, expected);
}

TEST_F(LedgerTest, AfterTheDiskFillsEveryAnswerIsARefusalAndNothingAcknowledgedIsLost) {
    const int players = FullRun() ? 200 : 24, battles = 5;
    Run run;
    std::vector<std::int32_t> ids;
    std::vector<Expected> expected;
    Play(players, battles, players * battles, run, ids, expected);  // half of every change
    EXPECT_EQ(run.timeouts, 0);
    EXPECT_TRUE(run.faults.empty()) << Faults(run);
    // The disk filled half way; changes already on their way when it did may still be stored.
    EXPECT_GE(run.acknowledged, players * battles);
    EXPECT_LT(run.acknowledged, players * battles * 2);
    EXPECT_EQ(run.okWhileFull, 0) << "nothing is acknowledged once the disk is full";
    EXPECT_GT(run.refusedWhileFull, 0);
    ExpectStoredAsAcknowledged(ids, expected);
}

}  // namespace

// Players opening the game together: many clients connect in the same moment, and every one of
// them is answered (none is reset or left waiting for a second connection attempt).
TEST(PlayerServiceBurst, ClientsConnectingAtOnceAreAllAnswered) {
    PlayerService service;
    PlayerServiceOptions o;
    o.salt = "bur5t!!";
    o.assetsDir = QUIZ_ASSETS_DIR;
    ASSERT_FALSE(service.Start(o).has_value());
    const int clients = 100;
    std::atomic<int> ready{0}, answered{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", service.port());
            c.set_connection_timeout(5, 0);
            c.set_read_timeout(5, 0);
            const std::string body =
                R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"burst-)" + std::to_string(i) + "\"}";
            ++ready;
            while (!go) std::this_thread::yield();
            // A login writes a new player: the service is busy while the others connect.
            auto r = c.Post("/player/login", SignedHeaders(o.salt, body, "3.5"), body, "application/json");
            answered += r && r->status == 200;
        });
    ASSERT_TRUE(WaitFor([&] { return ready == clients; }));
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(answered, clients);
    service.Stop();
}
