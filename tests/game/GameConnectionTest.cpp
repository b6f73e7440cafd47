// The game-server connection against a stand-in server: announce, heartbeat, the reconnection
// prompt and its two retries, Send's failures, Close.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameTestEnv.h"
#include "analytics/KochavaConst.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "game/GameStartupHooks.h"
#include "game/PkServerConst.h"
#include "platform/AnalyticsSdk.h"
#include "support/LogCapture.h"
#include "ui/framework/TipsType.h"

namespace {

class GameConnectionTest : public GameTest {
  protected:
    // The reconnection prompt's record, from its last opening.
    const TextTips* PromptTips() {
        // Null means that the prompt has not been opened yet or that its last opening was not a
        // text prompt, so callers check before reading. Parameter 0 holds the tips type and
        // parameter 1 the record, which is fetched only once the type is known to be Text.
        if (prompt.opened.empty()) return nullptr;
        const ViewParams& p = prompt.opened.back();
        const TipsType* type = ViewParam<TipsType>(p, 0);
        if (!type || *type != TipsType::Text) return nullptr;
        return ViewParam<TextTips>(p, 1);
    }
    // Confirms the prompt as its button would: the prompt closes, then its action runs.
    void Confirm() {
        const TextTips* tips = PromptTips();
        ASSERT_TRUE(tips && tips->entAction);
        // Copied out first, because the action runs after the prompt has closed and must not
        // depend on the record of that opening.
        TipsAction action = tips->entAction;
        ViewManager::Ins().close(ViewDef::CommonPrompt);
        action();
    }
};

}  // namespace

// The first frame on the wire must be the login, with heartbeats only after it. Waiting for a
// heartbeat before taking the frames ensures that there is something to compare.
TEST_F(GameConnectionTest, ConnectsToTheEndpointAndAnnouncesThePlayerBeforeTheFirstHeartbeat) {
    Connect();
    ConnectManager& cm = ConnectManager::Ins();
    EXPECT_EQ(cm.Ip(), "127.0.0.1");
    EXPECT_EQ(cm.Port(), server->Port());

    ASSERT_TRUE(server->WaitFrame(PkServerConst::Heartbeat));
    auto frames = server->Frames();
    ASSERT_FALSE(frames.empty());
    const SeenFrame& login = frames.front();
    EXPECT_EQ(login.method, PkServerConst::Login);
    EXPECT_EQ(login.type, 4) << "login goes one-way";
    // The value bytes 00 00 10 92 are big-endian: 0x1092 = 4096 + 146 = 4242. The last 00 ends the
    // field list.
    EXPECT_EQ(login.body, (Bytes{0x08, 0x00, 0x01, 0x00, 0x00, 0x10, 0x92, 0x00}));  // I32 field 1 = 4242

    auto beat = server->FramesOf(PkServerConst::Heartbeat).front();
    EXPECT_EQ(beat.type, 1) << "the heartbeat is a call that waits for its result";
    ASSERT_EQ(beat.args.size(), 1u);
    EXPECT_EQ(beat.args[0].Get<std::int32_t>(), kUid);
    EXPECT_TRUE(WaitFor([&] { return cm.isConnected.load(); }));
}

// A missing endpoint is not an exception: OnConnection returns normally, logs the message and
// leaves neither a client nor a timer behind.
TEST_F(GameConnectionTest, NoUsableEndpointOpensNoConnectionAndStartsNoHeartbeat) {
    const struct {
        const char* name;
        bool record;
        std::optional<std::string> endpoint;
    } cases[] = {
        {"no version record", false, std::nullopt},
        {"no rpcEndpoint", true, std::nullopt},
        {"empty rpcEndpoint", true, std::string()},
    };
    for (const auto& c : cases) {
        if (c.record)
            SetEndpoint(c.endpoint);
        else
            UpdateManager::Ins().SetVerData(nullptr);
        // A new capture in each round, so a message logged for an earlier case cannot satisfy the
        // check of a later one.
        LogCapture log;
        ConnectManager::Ins().OnConnection();
        EXPECT_EQ(ConnectManager::Ins().Client(), nullptr) << c.name;
        EXPECT_TRUE(log.Has("UpdateManager.Ins.verData.data.rpcEndpoint is NullorEmpty!")) << c.name;
        EXPECT_FALSE(ConnectManager::Ins().HeartbeatRunning()) << c.name;
    }
    EXPECT_TRUE(server->Frames().empty());
}

// Unlike a missing endpoint, a malformed one makes OnConnection throw. The cases are a host name
// instead of a numeric address, no port, a port that is not a number, a port above 65535 and an
// empty address.
TEST_F(GameConnectionTest, MalformedEndpointIsRefusedWithoutConnecting) {
    for (const char* endpoint :
         {"localhost:6100", "127.0.0.1", "127.0.0.1:port", "127.0.0.1:70000", ":6100"}) {
        SetEndpoint(std::string(endpoint));
        EXPECT_THROW(ConnectManager::Ins().OnConnection(), std::exception) << endpoint;
        EXPECT_EQ(ConnectManager::Ins().Client(), nullptr) << endpoint;
    }
}

TEST_F(GameConnectionTest, HeartbeatResultAboveZeroSucceedsAndZeroOrLessAsksForReconnection) {
    const struct {
        // The second case needs all 64 bits: cut down to 32, 1700000000000 would read as
        // -807049216 and count as a failure.
        std::int64_t value;
        bool success;
        // Successes first: a failure still in flight from an earlier case would reopen the prompt.
    } cases[] = {{1, true}, {1700000000000, true}, {0, false}, {-7, false}};
    ConnectManager& cm = ConnectManager::Ins();
    Connect();
    for (const auto& c : cases) {
        server->heartbeatValue = c.value;
        // Two heartbeats on, no reply of the earlier case is still on its way.
        server->ClearFrames();
        ASSERT_TRUE(server->WaitFrame(PkServerConst::Heartbeat, 1)) << c.value;
        Pump();
        ViewManager::Ins().close(ViewDef::CommonPrompt);
        cm.SetReconnectBackoffForTests(ConnectManager::kFirstBackoffMs);  // closed by the test, not declined
        prompt.opened.clear();
        // The starting values make the reply's effect visible: a success must bring the count from
        // 1 to 0 while a failure leaves it at 1, and isConnected starts as the opposite of what
        // the reply should set.
        cm.failuerCount = 1;
        cm.isConnected = !c.success;
        ASSERT_TRUE(server->WaitFrame(PkServerConst::Heartbeat, 2)) << c.value;
        ASSERT_TRUE(PumpUntil([&] { return cm.isConnected == c.success && (c.success || prompt.shown); }))
            << c.value;
        if (c.success) {
            EXPECT_EQ(cm.failuerCount, 0) << c.value;
            Pump();
            EXPECT_FALSE(prompt.shown) << c.value;
        } else {
            EXPECT_EQ(cm.failuerCount, 1) << "a failure alone does not count " << c.value;
            const TextTips* tips = PromptTips();
            ASSERT_TRUE(tips) << c.value;
            EXPECT_EQ(tips->text, "Reconnect?");
            EXPECT_TRUE(tips->entAction);
            EXPECT_FALSE(tips->cleAction) << "the reconnection prompt has no cancel";
        }
    }
}

// An error reply is neither a success nor a failure. A success would set the count to 0, and a
// failure would clear isConnected and open the prompt, so starting from 1 and true shows up either
// one.
TEST_F(GameConnectionTest, AResultThatCannotBeReadChangesNothing) {
    server->answerWithError = true;
    ConnectManager& cm = ConnectManager::Ins();
    cm.failuerCount = 1;
    cm.isConnected = true;
    Connect();
    ASSERT_TRUE(server->WaitFrame(PkServerConst::Heartbeat, 3));
    ASSERT_TRUE(server->WaitFrame(PkServerConst::Heartbeat, 4)) << "the third reply has been read by now";
    Pump();
    EXPECT_FALSE(prompt.shown);
    EXPECT_TRUE(cm.isConnected);
    EXPECT_EQ(cm.failuerCount, 1);
}

TEST_F(GameConnectionTest, FailuresWhileThePromptIsShownOpenItOnce) {
    server->answerHeartbeats = false;
    LogCapture log;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return log.Count("rs==null Connection failuer!") >= 3; }));
    Pump();
    EXPECT_TRUE(prompt.shown);
    EXPECT_EQ(prompt.opened.size(), 1u);
    EXPECT_FALSE(ConnectManager::Ins().isConnected);
}

// With a first back-off of 600 ms the prompt stays away for 600 ms after the first cancel and 1200
// ms after the second. Failures are still logged meanwhile, which shows that the heartbeat runs on
// and only the prompt is held back.
TEST_F(GameConnectionTest, CancelledPromptComesBackOnlyAfterADoublingBackOff) {
    server->answerHeartbeats = false;
    ConnectManager& cm = ConnectManager::Ins();
    cm.SetReconnectBackoffForTests(600);
    LogCapture log;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
    std::vector<std::chrono::milliseconds> waited;
    for (int round = 0; round < 2; ++round) {
        const TextTips* tips = PromptTips();
        ASSERT_TRUE(tips);
        if (tips->cleAction) tips->cleAction();
        ViewManager::Ins().close(ViewDef::CommonPrompt);  // as its Cancel button does
        const auto at = std::chrono::steady_clock::now();
        // Heartbeats go on failing (every 100 ms) without bringing the prompt back...
        const int failures = log.Count("rs==null Connection failuer!");
        ASSERT_TRUE(PumpUntil([&] { return log.Count("rs==null Connection failuer!") >= failures + 3; }));
        EXPECT_FALSE(prompt.shown) << "round " << round;
        // ...until the back-off is over.
        ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
        waited.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at));
    }
    EXPECT_GE(waited[0].count(), 600);
    EXPECT_GE(waited[1].count(), 1200) << "the second Cancel waits twice as long";
    EXPECT_LT(waited[1].count(), 5000);
    EXPECT_EQ(prompt.opened.size(), 3u);
    EXPECT_EQ(cm.failuerCount, 0) << "cancelling reconnects nothing";
    // The manager outlives the test, so the default is put back for whatever runs next.
    cm.SetReconnectBackoffForTests(ConnectManager::kFirstBackoffMs);
}

// Connecting in either battle state sends getQuestionByIndex once, and connecting while idle sends
// none. Each state gets a connection of its own, since the question is asked on connecting.
TEST_F(GameConnectionTest, ConnectingDuringABattleAsksTheServerAboutIt) {
    for (PlayerState s : {PlayerState::idle, PlayerState::mathBattle, PlayerState::friendsBattle}) {
        server->ClearFrames();
        PlayerManager::Ins().GetPlayer().SetCurrentState(s);
        ConnectManager::Ins().Close();
        Connect();
        if (s == PlayerState::idle) {
            // Two heartbeats on, anything sent with the login has arrived.
            ASSERT_TRUE(server->WaitFrame(PkServerConst::Heartbeat, 1));
            EXPECT_TRUE(server->FramesOf(PkServerConst::getQuestionByIndex).empty());
        } else {
            ASSERT_TRUE(server->WaitFrame(PkServerConst::getQuestionByIndex)) << PlayerStateName(s);
            const auto asks = server->FramesOf(PkServerConst::getQuestionByIndex);
            ASSERT_EQ(asks.size(), 1u) << PlayerStateName(s);
            // Two I32 fields of seven bytes each (type 8, a two-byte field id, a four-byte value)
            // and the stop byte: field 1 is 0x1092, the uid, and field 2 is 0.
            EXPECT_EQ(asks[0].body, (Bytes{8, 0, 1, 0, 0, 0x10, 0x92, 8, 0, 2, 0, 0, 0, 0, 0}))
                << "[uid, 0]: no question of a running battle has that index";
        }
    }
    // The player is shared through its manager, so a battle state left here would make later
    // connections ask the question too.
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::idle);
}

// Follows the counter through its cycle: two confirmations raise it to 1 and 2 and reconnect, and
// the third sets it back to 0 and reloads the start scene instead. Heartbeats stay unanswered
// because a successful one would reset the counter before the limit is reached.
TEST_F(GameConnectionTest, TwoConfirmationsReconnectAndTheThirdRestarts) {
    int restarts = 0;
    Engine::Ins().SetStartScene("game-test", [&](Engine&) { ++restarts; });
    server->answerHeartbeats = false;
    ConnectManager& cm = ConnectManager::Ins();
    Connect();
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(PumpUntil([&] { return prompt.shown; })) << round;
        Confirm();
        EXPECT_EQ(cm.failuerCount, round);
        // Index 0 is the login of the first connection, so round 1 waits for index 1 and round 2
        // for index 2.
        ASSERT_TRUE(server->WaitFrame(PkServerConst::Login, static_cast<std::size_t>(round)))
            << "reconnection " << round << " announces the player again";
    }
    ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
    Confirm();
    EXPECT_EQ(cm.failuerCount, 0);
    Engine::Ins().RunFrame(0.016f);  // the scene reload happens at the end of the frame
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(server->FramesOf(PkServerConst::Login).size(), 3u)
        << "the restart does not reconnect by itself";
    // The callback refers to the local counter, so it is removed before the test returns.
    Engine::Ins().SetStartScene("game-test", nullptr);
}

TEST_F(GameConnectionTest, ReconnectsToTheNewServerAfterTheOldOneWentAway) {
    ConnectManager& cm = ConnectManager::Ins();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return cm.isConnected.load(); }));

    server->Stop();
    auto next = std::make_unique<GameServerPeer>();
    // Set before Confirm, because reconnecting reads the endpoint again: the client moves to the
    // new port without a restart.
    SetEndpoint(next->Endpoint());
    ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
    EXPECT_FALSE(cm.isConnected);
    Confirm();
    EXPECT_EQ(cm.Port(), next->Port());
    ASSERT_TRUE(next->WaitFrame(PkServerConst::Login));
    // Confirming raised the count from 0 to 1, so a 0 together with isConnected shows that the new
    // server answered a heartbeat.
    EXPECT_TRUE(WaitFor([&] { return cm.isConnected && cm.failuerCount == 0; }))
        << "the heartbeat timer carried on and the new server answered it";
    cm.StopHeartbeatForTests();  // before `next` goes
}

TEST_F(GameConnectionTest, SendBeforeConnectingIsLoggedAndNotPassedOn) {
    LogCapture log;
    EXPECT_NO_THROW(ConnectManager::Ins().Send(PkServerConst::exitRoom, {kUid}));
    EXPECT_TRUE(log.Has("Send:"));
}

// Both calls go out as type 4, so no result is awaited. The three arguments must arrive in order
// and with their types; a call without arguments still has a body, the single 00 that ends a field
// list.
TEST_F(GameConnectionTest, SendGoesOneWayWithItsArgumentsAndWithoutArgumentsIsTheStopByte) {
    Connect();
    ConnectManager& cm = ConnectManager::Ins();
    cm.Send(PkServerConst::finisheQuestion, {kUid, std::int32_t{31}, true});
    cm.Send(PkServerConst::masterLeavePlayer);
    auto answer = server->WaitFrame(PkServerConst::finisheQuestion);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, 4);
    ASSERT_EQ(answer->args.size(), 3u);
    EXPECT_EQ(answer->args[0].Get<std::int32_t>(), kUid);
    EXPECT_EQ(answer->args[1].Get<std::int32_t>(), 31);
    EXPECT_EQ(answer->args[2].Get<bool>(), true);
    auto bare = server->WaitFrame(PkServerConst::masterLeavePlayer);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->type, 4);
    EXPECT_EQ(bare->body, Bytes{0x00});
}

// The hook notes how many analytics events had been sent by the time it was called. friendInvite
// must see 1, its own event, and the exitRoom after it still sees 1 because it adds none.
TEST_F(GameConnectionTest, FriendInviteSendsTheAnalyticsEventFirst) {
    auto dir = std::filesystem::temp_directory_path() / ("game-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AnalyticsSdk::Ins().Init("test-app", dir.string());
    std::vector<std::pair<std::string, std::size_t>> sends;  // method, analytics events sent by then
    ConnectManager::SetSendHookForTests([&](const std::string& method, const std::vector<RpcValue>& args) {
        ASSERT_EQ(args.size(), 2u);
        sends.emplace_back(method, AnalyticsSdk::Ins().Sent().size());
    });
    ConnectManager::Ins().Send(PkServerConst::friendInvite, {kUid, std::int32_t{77}});
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {kUid, std::int32_t{0}});
    auto sent = AnalyticsSdk::Ins().Sent();
    AnalyticsSdk::Ins().Init("", dir.string());
    std::filesystem::remove_all(dir);

    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].first, PkServerConst::friendInvite);
    EXPECT_EQ(sends[0].second, 1u) << "the event goes out before the call";
    EXPECT_EQ(sends[1].second, 1u) << "other calls send no event";
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, KochavaConst::addfriend);
    EXPECT_FALSE(sent[0].paramName) << "no parameter name";
    EXPECT_TRUE(server->Frames().empty()) << "the hook replaces the network";
}

// The two parts end at different times: Close drops the client at once, while the timer ends on a
// later tick, so its running flag is polled.
TEST_F(GameConnectionTest, QuitAndCloseStopTheHeartbeat) {
    ConnectManager& cm = ConnectManager::Ins();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return cm.HeartbeatRunning(); }));
    APP::Ins().isPlaying = false;
    cm.Close();
    EXPECT_EQ(cm.Client(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return !cm.HeartbeatRunning(); })) << "the next tick stops the timer";
}

TEST_F(GameConnectionTest, StartupHooksConnectWithoutLettingAFailureEscapeAndClose) {
    Settings settings;
    settings.gameIp = "10.1.2.3";
    settings.gamePort = 7001;
    StartupServices services;
    InstallGameStartupHooks(services, settings);
    ASSERT_TRUE(services.connect && services.close);

    SetEndpoint(std::string("not-an-endpoint"));
    LogCapture log;
    EXPECT_NO_THROW(services.connect());
    EXPECT_TRUE(log.Has("not-an-endpoint"));
    EXPECT_EQ(ConnectManager::Ins().Ip(), "10.1.2.3")
        << "the settings' address until a connection replaces it";
    EXPECT_EQ(ConnectManager::Ins().Port(), 7001);

    SetEndpoint(server->Endpoint());
    services.connect();
    ASSERT_TRUE(server->WaitFrame(PkServerConst::Login));
    EXPECT_EQ(ConnectManager::Ins().Port(), server->Port());
    services.close();
    EXPECT_EQ(ConnectManager::Ins().Client(), nullptr);
}
