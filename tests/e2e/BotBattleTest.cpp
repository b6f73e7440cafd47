// The whole game on loopback: the client with --bot against the reference player service and
// game server (fast pace) logs in as a guest, enters the cheapest ranked room, answers every
// question, reaches the settlement and reports the battle to the player service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/ClientRunner.h"
#include "app/StartupServices.h"
#include "control/AutoPlayer.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessLoop.h"
#include "game/ConnectManager.h"
#include "net/http/PlayerManager.h"
#include "server/PlayerService.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"
#include "Scenario.h"
#include "support/TestDatabase.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// On the embedded SQLite store, and on a database server as a deployment runs it.
class BotBattle : public ::testing::TestWithParam<bool> {};

TEST_P(BotBattle, GuestPlaysARankedBattleToItsSettlementAndTheResultIsStored) {
    const bool onServer = GetParam();
    std::unique_ptr<TestDatabase> database;
    if (onServer) {
        database = std::make_unique<TestDatabase>();
        if (!database->url()) {
            if (HasFailure()) FAIL() << database->why();
            GTEST_SKIP() << database->why();
        }
    }
    ForgetPreviousScenario();
    const fs::path data = fs::temp_directory_path() / ("quiz-bot-" + std::to_string(::getpid()));
    fs::remove_all(data);

    // The game server binds first, so the version record can name its port; it shares the
    // player service's store, which is open once the service has started.
    PlayerService service(onServer ? *database->url() : std::string());
    StoreDirectory directory(service.store());
    GameServer game;
    GameServerOptions g;
    g.assetsDir = QUIZ_ASSETS_DIR;
    g.pace = GamePace::Fast();
    g.seed = 7;
    g.directory = &directory;
    ASSERT_FALSE(game.Bind(g).has_value());
    PlayerServiceOptions o;
    o.salt = "Bt5!kQ9";
    o.assetsDir = QUIZ_ASSETS_DIR;
    o.rpcEndpoint = "127.0.0.1:" + std::to_string(game.port());
    if (onServer) o.dbFile = *database->url();
    ASSERT_FALSE(service.Start(o).has_value());
    game.Run();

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

    // Frames follow real time here: the game server keeps its own clock.
    HeadlessOptions one;
    one.frames = 1;
    ASSERT_TRUE(WaitFor(
        [&] {
            RunHeadless(one);
            return AutoPlayer::Ins().battlesFinished() >= 1;
        },
        90000ms));

    // The settlement's report reaches the service: the guest's stored record shows one battle.
    const int uid = PlayerManager::Ins().GetPlayer().Uid();
    ASSERT_GT(uid, 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            RunHeadless(one);
            auto stored = service.store().GetPlayer(uid);
            return stored && stored->fight_count >= 1;
        },
        20000ms));

    // As quitting does: the game-server connection closes before the servers go.
    ConnectManager::Ins().Close();
    game.Stop();
    service.Stop();
    ForgetPreviousScenario();
    fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Stores, BotBattle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "PostgreSQL" : "SQLite"; });
