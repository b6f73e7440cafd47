// The game server restarts under a running ranked battle: the client reconnects, hears that the
// new server runs no battle for it, says so and goes back to the menu, and the entry fee is back
// in the player's stored gold. Then it plays on against the new server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "Scenario.h"
#include "app/ClientRunner.h"
#include "app/StartupServices.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessLoop.h"
#include "game/ConnectManager.h"
#include "net/http/PlayerManager.h"
#include "server/PlayerService.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(BattleAfterServerRestart, ClientLeavesTheLostBattleAndTheFeeComesBack) {
    ForgetPreviousScenario();
    const fs::path data = fs::temp_directory_path() / ("quiz-restart-" + std::to_string(::getpid()));
    fs::remove_all(data);
    std::atomic<int> lostBattles{0};
    const int listener = DebugLog::AddListener([&](LogLevel, const std::string& line) {
        if (line.find("the game server runs no battle for us") != std::string::npos) ++lostBattles;
    });

    PlayerService service;
    StoreDirectory directory(service.store());
    auto game = std::make_unique<GameServer>();
    GameServerOptions g;
    g.assetsDir = QUIZ_ASSETS_DIR;
    g.pace = GamePace::Fast();
    g.pace.useLimit = true;  // questions stay open for their own time: the battle is still on when we stop
    g.seed = 7;
    g.directory = &directory;
    ASSERT_FALSE(game->Bind(g).has_value());
    g.port = game->port();  // the new server comes back on the same port
    PlayerServiceOptions o;
    o.salt = "Bt5!kQ9";
    o.assetsDir = QUIZ_ASSETS_DIR;
    o.rpcEndpoint = "127.0.0.1:" + std::to_string(game->port());
    ASSERT_FALSE(service.Start(o).has_value());
    game->Run();

    Settings s;
    s.mode = RunMode::Online;
    s.headless = true;
    s.bot = true;
    s.tesk = "http://127.0.0.1:" + std::to_string(service.port());
    s.salt = o.salt;
    s.assetsDir = QUIZ_ASSETS_DIR;
    s.dataDir = data.string();
    s.logLevel = std::getenv("QUIZ_TEST_LOG") ? std::getenv("QUIZ_TEST_LOG") : "off";
    ClientRunner runner(s);
    ASSERT_EQ(runner.SetUp(), "");

    HeadlessOptions one;
    one.frames = 1;
    Player& me = PlayerManager::Ins().GetPlayer();
    ASSERT_TRUE(WaitFor(
        [&] {
            RunHeadless(one);
            return me.CurrentState() == PlayerState::mathBattle;
        },
        60000ms));
    const int uid = me.Uid();

    const std::int32_t paid = service.store().GetPlayer(uid)->coins;  // the fee is spent by now

    game->Stop();
    game = std::make_unique<GameServer>();
    ASSERT_FALSE(game->Start(g).has_value()) << "the port is free again";
    EXPECT_GT(service.store().GetPlayer(uid)->coins, paid) << "the battle never ended: its fee is back";

    ASSERT_TRUE(WaitFor(
        [&] {
            RunHeadless(one);
            return lostBattles.load() >= 1;
        },
        30000ms))
        << "the client still sits in a battle the new server does not know";
    EXPECT_NE(me.CurrentState(), PlayerState::mathBattle);
    // And plays on with the new server: connected, and in a battle again.
    EXPECT_TRUE(WaitFor(
        [&] {
            RunHeadless(one);
            return ConnectManager::Ins().isConnected && me.CurrentState() == PlayerState::mathBattle;
        },
        60000ms));
    DebugLog::RemoveListener(listener);
    ConnectManager::Ins().Close();
    game->Stop();
    service.Stop();
    ForgetPreviousScenario();
    fs::remove_all(data);
}
