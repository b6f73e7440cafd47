// The heartbeat's worker threads against the main thread's sends and reconnections and the
// reading thread's server calls.
#include <gtest/gtest.h>

#include "GameTestEnv.h"
#include "game/PkServerConst.h"

namespace {

class GameConnectionConcurrencyTest : public GameTest {};

}  // namespace

TEST_F(GameConnectionConcurrencyTest, AHeartbeatWaitingForItsReplyDoesNotHoldBackTheNext) {
    server->answerHeartbeats = false;
    ConnectManager::Ins().SetHeartbeatTimingForTests(50, 1000);
    Connect();
    // One after another, four unanswered heartbeats would take more than three seconds.
    EXPECT_TRUE(server->WaitFrame(PkServerConst::Heartbeat, 3, std::chrono::milliseconds(1500)));
    ConnectManager::Ins().StopHeartbeatForTests();
}

TEST_F(GameConnectionConcurrencyTest, ReconnectionsAndSendsWhileHeartbeatsAndServerCallsRun) {
    ConnectManager& cm = ConnectManager::Ins();
    cm.SetHeartbeatTimingForTests(5, 300);
    Connect();
    EventHandler results;
    int ranks = 0;
    results.Handler = [&](EventDef, LogicEvent*) { ++ranks; };
    results.RegisterEvent(EventDef::AnswerResult);

    std::atomic<bool> done{false};
    std::thread caller([&] {
        while (!done) {
            if (server->KnowsClient())
                server->CallClient("playerRank", {std::int32_t{7}, std::int32_t{1}, true, std::int32_t{1}});
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 20; ++round) {
        cm.Send(PkServerConst::fireProp, {kUid, std::int32_t{round}});
        cm.failuerCount = 0;  // keep reconnecting instead of restarting
        cm.Reconnect();
        Pump();
    }

    EXPECT_TRUE(WaitFor([&] { return server->FramesOf(PkServerConst::Login).size() == 21; }))
        << "every connection announced the player";
    EXPECT_TRUE(WaitFor([&] { return cm.isConnected.load(); }));
    // The server's calls go on over the last connection: the client still turns them into events.
    // (During the rounds a call may meet only connections being replaced.)
    EXPECT_TRUE(PumpUntil([&] { return ranks > 0; }));
    done = true;
    caller.join();
}
