// The game server on the player service's store: who may log in, robot friends, stored
// friendships and published online states.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameTestPeers.h"
#include "rpc/RpcResult.h"
#include "server/PlayerService.h"
#include "server/ServerStore.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"

// After the RPC headers: zlib, under httplib, declares a global Byte.
#include <httplib.h>

namespace {

// Runs a GameServer on a ServerStore held in memory, joined by a StoreDirectory, and plays one
// stored player against it over UDP. Calls go out through the client, the server's pushes come
// back into the recorder, and the tests compare both with what the store then holds. Each fixture
// test logs in first, because the server refuses calls from players it does not know. The last
// test builds the same chain around a PlayerService and finds the game port over HTTP.
class GameServerStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(store.Open(":memory:"));
        StoredPlayer initial;
        initial.name = "guest";
        initial.deviceid = "device-1";
        auto p = store.CreatePlayer(initial, 3);
        ASSERT_TRUE(p);
        uid = p->id;
        GameServerOptions opt;
        opt.assetsDir = QUIZ_ASSETS_DIR;
        opt.pace = GamePace::Fast();
        opt.directory = &directory;
        ASSERT_FALSE(server.Start(opt));
        client = std::make_shared<RpcUdpDuplexClient>();
        client->Callback(recorder);
        ASSERT_TRUE(client->Connect("127.0.0.1", server.port()));
    }
    void TearDown() override {
        client->Close();
        server.Stop();
    }
    bool LogIn(std::int32_t id) {
        // Login is a one-way call, so its success shows only in the heartbeat that follows: no
        // answer in time, or a value of zero or less, counts as not logged in.
        client->Service("playerServer.login", {id});
        auto rs = client->InvokeSync("playerServer.heartbeat", {id}, 2000);
        return rs && rs->Get<std::int64_t>() > 0;
    }

    // Order matters: the directory is built on the store and the server is given the directory's
    // address. Members are destroyed in reverse, so the server goes first.
    ServerStore store;
    StoreDirectory directory{store};
    GameServer server;
    std::int32_t uid = 0;
    std::shared_ptr<GameCallbackRecorder> recorder = std::make_shared<GameCallbackRecorder>();
    std::shared_ptr<RpcUdpDuplexClient> client;
};

}  // namespace

TEST_F(GameServerStoreTest, OnlyStoredPlayersLogIn) {
    // A refused login sends nothing the client could wait for, so the test watches this counter
    // rise above its earlier value.
    const std::uint64_t before = server.Refused();
    client->Service("playerServer.login", {uid + 1000});
    ASSERT_TRUE(WaitFor([&] { return server.Refused() > before; }));
    EXPECT_EQ(server.OnlineCount(), 0);
    ASSERT_TRUE(LogIn(uid));
    // The game server's writes go through the store's queue.
    EXPECT_TRUE(WaitFor([&] { return store.GetPlayer(uid)->status == 4; })) << "online and idle";
}

TEST_F(GameServerStoreTest, SeededRobotFriendJoinsTheFriendsRoom) {
    ASSERT_TRUE(LogIn(uid));
    auto friends = store.Friends(uid);
    ASSERT_FALSE(friends.empty());
    ASSERT_TRUE(friends[0].robot);
    client->Service("roomServer.createRoom", {uid});
    auto created = recorder->WaitCall("createdRoomSuccess");
    ASSERT_TRUE(created);
    EXPECT_TRUE(WaitFor([&] { return store.GetPlayer(uid)->status == 1; })) << "waiting in a friends' room";
    client->Service("playerServer.pkInvite", {uid, friends[0].id, created->text});
    // The predicate skips the list that holds the creator alone; the robot is then second, at
    // index 1.
    auto two =
        recorder->WaitCall("playersInRoom", [](const GameCall& c) { return c.room.Players.size() == 2; });
    ASSERT_TRUE(two);
    EXPECT_EQ(two->room.Players[1].Id, friends[0].id);
    EXPECT_EQ(two->room.Players[1].Name, friends[0].name);
    EXPECT_EQ(two->room.Players[1].Photo, friends[0].icon);
}

TEST_F(GameServerStoreTest, AcceptedRobotFriendRequestIsStored) {
    ASSERT_TRUE(LogIn(uid));
    std::int32_t stranger = 0;
    // Picks a robot that is not yet a friend, since the final check would otherwise pass without
    // any request. If all were friends, stranger stays 0 and the assertion below stops the test.
    for (const StoredPlayer& r : store.Robots())
        if (!store.AreFriends(uid, r.id)) {
            stranger = r.id;
            break;
        }
    ASSERT_NE(stranger, 0);
    client->Service("playerServer.friendInvite", {uid, stranger});
    auto confirm = recorder->WaitCall("addFriendConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->ints, (std::vector<std::int32_t>{stranger, 1}));
    EXPECT_TRUE(WaitFor([&] { return store.AreFriends(uid, stranger); }));
}

// As quizserver wires it: the game server binds first, the version record names its port, and
// a client that follows the record plays as a stored player.
TEST(GameServerWiring, VersionRecordNamesTheBoundGamePort) {
    PlayerService service;
    StoreDirectory directory(service.store());
    GameServer game;
    GameServerOptions g;
    g.assetsDir = QUIZ_ASSETS_DIR;
    g.pace = GamePace::Fast();
    g.directory = &directory;
    // Bind fixes the port before any call is served, so the endpoint below can name it before Run
    // starts the game.
    ASSERT_FALSE(game.Bind(g));
    PlayerServiceOptions p;
    p.salt = "abcdefg";
    p.assetsDir = QUIZ_ASSETS_DIR;
    p.rpcEndpoint = "127.0.0.1:" + std::to_string(game.port());
    ASSERT_FALSE(service.Start(p));
    game.Run();

    httplib::Client http("127.0.0.1", service.port());
    auto r = http.Get("/res/version");
    ASSERT_TRUE(r);
    const std::string endpoint = nlohmann::json::parse(r->body)["data"]["rpcEndpoint"];
    const auto colon = endpoint.find(':');
    ASSERT_NE(colon, std::string::npos) << endpoint;
    EXPECT_EQ(std::stoi(endpoint.substr(colon + 1)), game.port());

    StoredPlayer initial;
    initial.deviceid = "device-2";
    auto player = service.store().CreatePlayer(initial, 0);
    ASSERT_TRUE(player);
    auto client = std::make_shared<RpcUdpDuplexClient>();
    client->Callback(std::make_shared<GameCallbackRecorder>());
    ASSERT_TRUE(client->Connect(endpoint.substr(0, colon), std::stoi(endpoint.substr(colon + 1))));
    client->Service("playerServer.login", {player->id});
    auto rs = client->InvokeSync("playerServer.heartbeat", {player->id}, 5000);
    // Closed before rs is checked, so that a missing answer, which ends the test at the assertion,
    // still leaves the client closed.
    client->Close();
    ASSERT_TRUE(rs);
    EXPECT_GT(rs->Get<std::int64_t>(), 0);
    // The game stops first because its directory works on the service's store.
    game.Stop();
    service.Stop();
}
