// The game server going away under a battle: the fees of battles it never ended go back (at Stop,
// or from its journal when it starts after being killed), and a player whose battle it does not
// know is told so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "GameTestPeers.h"
#include "rpc/RpcResult.h"
#include "server/ServerStore.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"

namespace {

constexpr std::int32_t kFeeLevel1 = 10;  // RankingConfig spend of level 1

// Keeps one in-memory store and one journal path across several servers, so a test can stop a
// server, start another and see what happened to the same player's coins. The store is declared
// first because the directory refers to it, and members are destroyed in reverse order.
class GameServerRestartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(store.Open(":memory:"));
        StoredPlayer initial;
        initial.name = "guest";
        initial.deviceid = "device-1";
        initial.coins = 100;
        auto p = store.CreatePlayer(initial, 0);
        ASSERT_TRUE(p);
        uid = p->id;
        // The process id and a random number keep test runs in parallel from sharing a journal.
        dir = std::filesystem::temp_directory_path() /
              ("quiz-fees-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        journal = (dir / "held-fees").string();
    }
    void TearDown() override {
        // The client is closed before its server goes away, and the journal's directory is removed
        // only after the server is destroyed.
        if (client) client->Close();
        server.reset();
        std::filesystem::remove_all(dir);
    }
    void StartServer() {
        // The assignment destroys any earlier server before Start below opens the journal, so two
        // servers never work on it together.
        server = std::make_unique<GameServer>();
        GameServerOptions opt;
        opt.assetsDir = QUIZ_ASSETS_DIR;
        opt.pace = GamePace::Fast();
        opt.directory = &directory;
        opt.feeJournal = journal;
        ASSERT_FALSE(server->Start(opt));
        if (client) client->Close();
        recorder = std::make_shared<GameCallbackRecorder>();
        client = std::make_shared<RpcUdpDuplexClient>();
        client->Callback(recorder);
        ASSERT_TRUE(client->Connect("127.0.0.1", server->port()));
        client->Service("playerServer.login", {uid});
        // The login has no reply to wait for. The heartbeat sent after it does, so its answer
        // shows that the login has been read.
        auto rs = client->InvokeSync("playerServer.heartbeat", {uid}, 5000);
        ASSERT_TRUE(rs && rs->Get<std::int64_t>() > 0);
    }
    std::int32_t Coins() { return store.GetPlayer(uid)->coins; }

    ServerStore store;
    StoreDirectory directory{store};
    std::unique_ptr<GameServer> server;
    std::int32_t uid = 0;
    std::filesystem::path dir;
    std::string journal;
    std::shared_ptr<GameCallbackRecorder> recorder;
    std::shared_ptr<RpcUdpDuplexClient> client;
};

TEST_F(GameServerRestartTest, StopGivesBackTheFeeOfARunningBattleButNotOfAPlayedOne) {
    StartServer();
    client->Service("roomServer.matchingRoom", {uid, 1});
    ASSERT_TRUE(recorder->WaitCall("question"));  // the battle runs
    server->Stop();
    // Matching took no coins from the store here, so the fee given back shows as a gain: 100 + 10
    // = 110. The two later parts start from 110 and must leave it unchanged.
    EXPECT_EQ(Coins(), 100 + kFeeLevel1);

    StartServer();
    // Holds its own copies of the client pointer and the id, so answering a question does not
    // depend on the fixture's members, which StartServer replaces.
    recorder->OnQuestion([c = client, id = uid](std::int32_t questId, std::int32_t) {
        c->Service("roomServer.finisheQuestion", {id, questId, true});
    });
    client->Service("roomServer.matchingRoom", {uid, 1});
    ASSERT_TRUE(recorder->WaitCall("gameEnd"));
    // The handler holds a reference to the client, and the client was given this recorder.
    // Clearing it breaks that loop, so both can be freed.
    recorder->OnQuestion(nullptr);
    server->Stop();
    EXPECT_EQ(Coins(), 100 + kFeeLevel1) << "a battle that ended keeps its fee";

    StartServer();
    client->Service("roomServer.matchingRoom", {uid, 1});
    ASSERT_TRUE(recorder->WaitCall("question"));
    client->Service("roomServer.exitRoom", {uid});  // giving up forfeits the fee
    // Waits until exitRoom has been read. Stopping earlier could catch the battle still running
    // and give the fee back.
    ASSERT_TRUE(client->InvokeSync("playerServer.heartbeat", {uid}, 5000));
    server->Stop();
    EXPECT_EQ(Coins(), 100 + kFeeLevel1);
}

TEST_F(GameServerRestartTest, KilledServerGivesTheFeesBackOnceAtItsNextStart) {
    StoredPlayer other;
    other.name = "other";
    other.deviceid = "device-2";
    const std::int32_t otherId = store.CreatePlayer(other, 0)->id;
    {
        // What a server killed during three battles leaves: one player's battle ended, and the
        // last line was cut short.
        std::ofstream out(journal);
        // A plus line holds a player id and a fee, a minus line marks that player's battle as
        // ended. Here uid is owed 20, so 100 becomes 120; the other player's 50 is cancelled and
        // stays 0. The last line has an id but no amount, and the start must succeed despite it.
        out << "+ " << uid << " 20\n+ " << otherId << " 50\n- " << otherId << "\n+ 77";
    }
    StartServer();
    EXPECT_EQ(Coins(), 120);
    EXPECT_EQ(store.GetPlayer(otherId)->coins, 0);
    server->Stop();
    // Starts again on the same journal: if the entries already paid were still in force, the
    // balance would become 140.
    StartServer();
    EXPECT_EQ(Coins(), 120) << "given back once";
}

TEST_F(GameServerRestartTest, BattleCallsForABattleItDoesNotRunAreAnsweredWithNoBattle) {
    StartServer();
    // The player is logged in but has joined no room, so each of these calls names a battle that
    // does not exist.
    const struct {
        const char* method;
        std::vector<RpcValue> args;
    } cases[] = {
        {"roomServer.getQuestionByIndex", {uid, 0}},  // what a client asks after reconnecting
        {"roomServer.finisheQuestion", {uid, 1001, true}},
        {"roomServer.fireProp", {uid, 1}},
    };
    int expected = 0;
    for (const auto& c : cases) {
        client->Service(c.method, c.args);
        ++expected;
        // The recorder's count keeps growing across the cases, hence the rising target. Sending
        // the next call only after this error has arrived makes the last recorded one belong to
        // this case.
        ASSERT_TRUE(WaitFor([&] { return recorder->Count("errorCode") >= expected; })) << c.method;
        const GameCall last = recorder->Calls("errorCode").back();
        EXPECT_EQ(last.ints, (std::vector<std::int32_t>{GameServer::kErrorNoBattle, uid})) << c.method;
    }
}

}  // namespace
