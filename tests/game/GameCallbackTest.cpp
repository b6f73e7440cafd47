// The "GameCallback" service: server calls arriving on the connection become events, prompts,
// views and replies.
#include <gtest/gtest.h>

#include "GameTestEnv.h"
#include "app/Clock.h"
#include "app/Logger.h"
#include "app/TimerManager.h"
#include "game/MyCallback.h"
#include "game/PkServerConst.h"
#include "net/RawHttpServer.h"
#include "net/http/HTTP.h"
#include "rpc/RpcCatalog.h"
#include "support/LogCapture.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/waitType.h"

namespace {

// A copy of one delivered event's slots (records go back to the pool after dispatch).
struct SeenEvent {
    EventDef ev;
    std::int32_t int0, int1;
    // The object slots can hold values of any type, so each check has to name the exact type that
    // was stored.
    std::any obj0, obj1;
};

// Subscribes to the given events when constructed and keeps a copy of each one delivered, in
// order. It must exist before the server call under test is made, or the event passes unseen.
class EventLog : public EventHandler {
  public:
    explicit EventLog(std::initializer_list<EventDef> events) {
        for (EventDef e : events) RegisterEvent(e);
    }
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        seen.push_back({ev, le->IntParam0, le->IntParam1, le->Object0, le->Object1});
    }
    // Returns the first matching event, or null when there is none yet. The pointer leads into
    // seen and may dangle after the next event is added.
    const SeenEvent* Find(EventDef ev) const {
        for (const SeenEvent& s : seen)
            if (s.ev == ev) return &s;
        return nullptr;
    }
    std::vector<SeenEvent> seen;
};

// The photo is derived from the id, so player 7 gets "face7" and two players never compare equal
// by accident of equal photos.
RpcPlayer MakePlayer(std::int32_t id, const char* name, std::int32_t status) {
    RpcPlayer p;
    p.Id = id;
    p.Name = name;
    p.Photo = std::string("face") + std::to_string(id);
    p.Status = status;
    return p;
}

// Connects a real client to the test server, then diverts the client's own sends into a list.
// Server calls travel the true path through the connection, while replies made by screens can be
// read back from sends.
class GameCallbackTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The hook is taken off while connecting, so that whatever the connection sends during its
        // start really reaches the server.
        ConnectManager::SetSendHookForTests(nullptr);
        Connect();
        // Sends the screens make go to the hook from here on; the connection stays for server calls.
        ConnectManager::SetSendHookForTests(
            [this](const std::string& method, const std::vector<RpcValue>& args) {
                // Method and arguments are stored in call order, which the invitation tests
                // compare exactly.
                sends.push_back({method, args});
            });
    }
    void TearDown() override {
        // The timer manager is shared by all tests, so a refresh still waiting here could fire in
        // the middle of the next test.
        TimerManager::Ins().KillTimer(TimerID::InquireFriends);
        GameTest::TearDown();
    }
    // Every call before this one has been handled and what it posted has run: calls are served
    // in arrival order, and the marker's event comes after whatever they pushed.
    void Barrier() {
        // The marker uses up questionEnd, so a test that relies on Barrier cannot also watch for
        // that event being absent.
        EventLog marker{EventDef::questionEnd};
        server->CallClient("questionEnd", {});
        // A fatal failure here leaves only Barrier; the calling test carries on with its next
        // line.
        ASSERT_TRUE(PumpUntil([&] { return marker.Find(EventDef::questionEnd) != nullptr; }));
        Pump();  // what the marker's own dispatch posted
    }
    void SetState(PlayerState s) { PlayerManager::Ins().GetPlayer().SetCurrentState(s); }
    // The friend prompt's record, from its last opening.
    const FriendTips* FriendPrompt() {
        // Null means that no prompt was opened or that the last one was of another type. Otherwise
        // the pointer leads into prompt.opened, so it must not be used after that list has been
        // cleared.
        if (prompt.opened.empty()) return nullptr;
        const ViewParams& p = prompt.opened.back();
        const TipsType* type = ViewParam<TipsType>(p, 0);
        if (!type || *type != TipsType::Friends) return nullptr;
        return ViewParam<FriendTips>(p, 1);
    }
    std::vector<std::string> SentMethods() const {
        std::vector<std::string> out;
        for (auto& s : sends) out.push_back(s.first);
        return out;
    }
    // Keeps just the 32-bit integers and skips texts: a joinRoom send with a player id and a room
    // name gives a list of one. An index beyond the recorded sends throws.
    std::vector<std::int32_t> IntArgs(std::size_t i) const {
        std::vector<std::int32_t> out;
        for (const RpcValue& v : sends.at(i).second)
            if (v.Is<std::int32_t>()) out.push_back(v.Get<std::int32_t>());
        return out;
    }

    std::vector<std::pair<std::string, std::vector<RpcValue>>> sends;
};

// A player service answering every request with `body`.
}  // namespace

// Compares what MyCallback declares with the catalogue of server calls, so a method that is
// missing, misnamed or wrongly typed is noticed without any connection.
TEST(MyCallbackService, DeclaresEveryGameCallbackMethodWithTheWireTypes) {
    MyCallback callback;
    const RpcServiceInfo* info = callback.ServiceInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "GameCallback");
    auto catalogue = RpcCatalog::GameCallback();
    // With equal counts, finding every catalogue entry below also rules out a surplus method,
    // given that the names differ.
    ASSERT_EQ(info->methods.size(), catalogue.size());
    for (const RpcCatalogEntry* entry : catalogue) {
        const RpcMethodInfo* method = nullptr;
        // The catalogue stores full names such as "GameCallback.question", while the service lists
        // the bare method name.
        for (const RpcMethodInfo& m : info->methods)
            if ("GameCallback." + m.name == entry->wireName) method = &m;
        ASSERT_TRUE(method) << entry->wireName;
        // The counts must agree before the loop, which indexes both parameter lists with the same
        // i.
        ASSERT_EQ(method->params.size(), entry->params.size()) << entry->wireName;
        for (std::size_t i = 0; i < entry->params.size(); ++i) {
            EXPECT_EQ(method->params[i]->kind, entry->params[i]->kind) << entry->wireName << " #" << i;
            // For an array the record type belongs to its element, so comparing the parameter's
            // own record would not notice a list of the wrong records.
            if (entry->params[i]->kind == RpcKind::Array) {
                EXPECT_EQ(method->params[i]->elem->record, entry->params[i]->elem->record) << entry->wireName;
            }
            EXPECT_EQ(method->params[i]->record, entry->params[i]->record) << entry->wireName << " #" << i;
        }
        EXPECT_EQ(method->result->kind, RpcKind::Void) << entry->wireName;
    }
}

// Makes one server call per row and inspects the event that comes out of it. The checks record
// which argument ends up in which slot, something screens that handle these events depend on.
TEST_F(GameCallbackTest, EachServerCallBecomesItsEvent) {
    PlayerList room;
    room.Players = {MakePlayer(7, "Ann", 1), MakePlayer(kUid, "", 1)};
    room.MasterId = 7;
    room.RoomId = "r-1";
    // A room without players must still produce its event, with an empty list and not with an
    // empty slot.
    PlayerList emptyRoom;
    emptyRoom.MasterId = 9;
    const std::vector<RpcPlayer> friends = {MakePlayer(8, "Bo", 8), MakePlayer(9, "Cy", 4)};

    const struct {
        const char* method;
        std::vector<RpcValue> args;
        EventDef ev;
        std::function<void(const SeenEvent&)> check;
    } cases[] = {
        {"inviteJoinRoomConfirm",
         {std::int32_t{7}, std::int32_t{1}},
         EventDef::JoinRoomConfirm,
         [](const SeenEvent& e) {
             EXPECT_EQ(e.int0, 7);
             EXPECT_EQ(e.int1, 1);
         }},
        {"playersInRoom",
         {ToRpcValue(room)},
         EventDef::UpdatePkList,
         [&](const SeenEvent& e) {
             // Given a pointer, any_cast returns null for a wrong type, which the assertion can
             // report. The form that takes a reference throws instead.
             auto* players = std::any_cast<std::vector<RpcPlayer>>(&e.obj0);
             ASSERT_TRUE(players);
             EXPECT_EQ(*players, room.Players);
             auto* master = std::any_cast<std::int32_t>(&e.obj1);
             ASSERT_TRUE(master);
             EXPECT_EQ(*master, 7);
         }},
        {"playersInRoom",
         {ToRpcValue(emptyRoom)},
         EventDef::UpdatePkList,
         [](const SeenEvent& e) {
             auto* players = std::any_cast<std::vector<RpcPlayer>>(&e.obj0);
             ASSERT_TRUE(players);
             EXPECT_TRUE(players->empty());
             EXPECT_EQ(std::any_cast<std::int32_t>(e.obj1), 9);
         }},
        {"unleashProp",
         {std::int32_t{7}, std::int32_t{3}},
         EventDef::UseProp,
         [](const SeenEvent& e) {
             EXPECT_EQ(e.int0, 7);
             EXPECT_EQ(e.int1, 3);
         }},
        {"question",
         {std::int32_t{11}, std::int32_t{2}, std::int32_t{7}},
         EventDef::IssuedQuestion,
         [](const SeenEvent& e) {
             // The first two arguments fill the integer slots; the third, 7, is sent but not
             // checked here.
             EXPECT_EQ(e.int0, 11);
             EXPECT_EQ(e.int1, 2);
         }},
        {"gameEnd",
         {std::int32_t{7}},
         EventDef::PKEnd,
         [](const SeenEvent& e) {
             // The 7 sent with gameEnd does not travel with the event: the integer slot reads -1
             // and the object slot is empty.
             EXPECT_EQ(e.int0, -1);
             EXPECT_FALSE(e.obj0.has_value());
         }},
        {"playerRank",
         {std::int32_t{7}, std::int32_t{11}, true, std::int32_t{2}},
         EventDef::AnswerResult,
         [](const SeenEvent& e) {
             // The order changes on the way: playerRank(7, 11, true, 2) puts the flag in Object0,
             // the player 7 in Object1, and 11 and 2 in the integer slots.
             ASSERT_TRUE(std::any_cast<bool>(&e.obj0));
             EXPECT_TRUE(std::any_cast<bool>(e.obj0));
             EXPECT_EQ(std::any_cast<std::int32_t>(e.obj1), 7);
             EXPECT_EQ(e.int0, 11);
             EXPECT_EQ(e.int1, 2);
         }},
        {"playerRank",
         {std::int32_t{8}, std::int32_t{12}, false, std::int32_t{0}},
         EventDef::AnswerResult,
         [](const SeenEvent& e) {
             EXPECT_FALSE(std::any_cast<bool>(e.obj0));
             EXPECT_EQ(std::any_cast<std::int32_t>(e.obj1), 8);
         }},
        {"questionEnd", {}, EventDef::questionEnd, [](const SeenEvent& e) { EXPECT_EQ(e.int0, -1); }},
        {"friendStatus",
         {ToRpcValue(friends)},
         EventDef::UpdatePlayerStatus,
         [&](const SeenEvent& e) {
             auto* list = std::any_cast<std::vector<RpcPlayer>>(&e.obj0);
             ASSERT_TRUE(list);
             EXPECT_EQ(*list, friends);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // A fresh log per row keeps the two playersInRoom rows, and likewise the two playerRank
        // rows, from finding each other's event.
        EventLog log{c.ev};
        server->CallClient(c.method, c.args);
        ASSERT_TRUE(PumpUntil([&] { return log.Find(c.ev) != nullptr; }));
        c.check(*log.Find(c.ev));
    }
}

TEST_F(GameCallbackTest, CallsThatOnlyLogPushNothing) {
    // Lists the events of the other calls but leaves out questionEnd, which Barrier raises itself.
    EventLog log{EventDef::JoinRoomConfirm,   EventDef::UpdatePkList, EventDef::IssuedQuestion,
                 EventDef::AnswerResult,      EventDef::UseProp,      EventDef::PKEnd,
                 EventDef::UpdatePlayerStatus};
    server->CallClient("heartbeat", {std::int64_t{123456789}});
    server->CallClient("errorCode", {std::int32_t{5}, std::int32_t{7}});
    // Absence can be judged only once both calls have surely been handled, so a fixed wait would
    // not do.
    Barrier();
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(GameCallbackTest, NoBattleErrorDuringABattleSaysSoAndReturnsToTheMenu) {
    std::string error;
    // The text under localId 600 is the one expected in the prompt further down. Loading it here
    // makes the comparison independent of the real string table.
    ASSERT_TRUE(StrConfig::Parse(R"({"version":"1","datas":[
        {"id":1,"en":"Reconnect?","localId":29},
        {"id":2,"en":"Battle lost, fee returned","localId":600}]})",
                                 error))
        << error;
    FakeView battle{"recording"}, top{"recording"};
    ViewManager::Ins().Register(ViewDef::Battle, &battle);
    ViewManager::Ins().Register(ViewDef::TopInfo, &top);
    // Only code 2 together with one of the two battle states leaves the battle. The other rows
    // change one of the two conditions and must leave state and views alone.
    const struct {
        PlayerState state;
        std::int32_t code;
        bool leaves;
    } cases[] = {
        {PlayerState::mathBattle, 2, true},   {PlayerState::friendsBattle, 2, true},
        {PlayerState::mathBattle, 1, false},  {PlayerState::idle, 2, false},
        {PlayerState::randommatch, 2, false},
    };
    for (const auto& c : cases) {
        // Views and prompts are shared by the rows, so each row starts with the battle open and
        // the menu and prompt closed.
        ViewManager::Ins().close(ViewDef::CommonPrompt);
        ViewManager::Ins().close(ViewDef::Main);
        prompt.opened.clear();
        ViewManager::Ins().open(ViewDef::Battle);
        SetState(c.state);
        const auto label = std::string(PlayerStateName(c.state)) + " code " + std::to_string(c.code);
        server->CallClient("errorCode", {c.code, kUid});
        Barrier();
        // Leaving swaps the views: the battle closes exactly when the main menu opens.
        EXPECT_EQ(!battle.shown, c.leaves) << label;
        EXPECT_EQ(mainView.shown, c.leaves) << label;
        if (c.leaves) {
            EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle) << label;
            EXPECT_TRUE(top.shown) << label;
            ASSERT_TRUE(prompt.shown) << label;
            // Parameter 0 of a prompt is its type and parameter 1 its record, here one that holds
            // just a text.
            const TextTips* tips = ViewParam<TextTips>(prompt.opened.back(), 1);
            ASSERT_TRUE(tips) << label;
            EXPECT_EQ(tips->text, "Battle lost, fee returned");
        } else {
            EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), c.state) << label;
            EXPECT_FALSE(prompt.shown) << label;
        }
    }
    SetState(PlayerState::idle);
    Pump();
    // The manager holds pointers to the two local views and would keep them after the test
    // returns, so they must be dropped here.
    ViewManager::Ins().clear();  // the two views are this test's own
}

TEST_F(GameCallbackTest, ACallFromTheServerIsAnsweredWithAnEmptyReply) {
    // 321 is the sequence number of the call. The reply has to repeat it, since that is how a
    // caller matches answers to calls.
    server->CallClient("heartbeat", {std::int64_t{99}}, 1, 321);
    std::optional<SeenFrame> reply;
    // Waits without running frames, so the answer has to go out without the main thread's help.
    ASSERT_TRUE(WaitFor([&] {
        for (const SeenFrame& f : server->Frames())
            if (f.type == 2 && f.seqid == 321) reply = f;
        return reply.has_value();
    }));
    // The method returns nothing, yet the caller still gets a complete reply body; the four bytes
    // are compared as a whole.
    EXPECT_EQ(reply->body, (Bytes{0x01, 0x00, 0x00, 0x00}));
}

TEST_F(GameCallbackTest, CreatedRoomOpensTheWaitingRoomUnlessMatching) {
    ViewManager::Ins().open(ViewDef::Main);
    // During a random match the message must not pull the player into a waiting room.
    SetState(PlayerState::randommatch);
    server->CallClient("createdRoomSuccess", {std::string("room-9")});
    // Only after the barrier does an empty list mean that the call was ignored and not just late.
    Barrier();
    EXPECT_TRUE(waitTeam.opened.empty()) << "a random match ignores it";
    EXPECT_TRUE(mainView.shown);

    SetState(PlayerState::idle);
    server->CallClient("createdRoomSuccess", {std::string("room-9")});
    // From idle the same call opens the waiting room, with parameter 0 saying that the player
    // created it and parameter 1 naming the room.
    ASSERT_TRUE(PumpUntil([&] { return waitTeam.shown; }));
    const ViewParams& p = waitTeam.opened.back();
    ASSERT_TRUE(ViewParam<waitType>(p, 0));
    EXPECT_EQ(*ViewParam<waitType>(p, 0), waitType::creat);
    ASSERT_TRUE(ViewParam<std::string>(p, 1));
    EXPECT_EQ(*ViewParam<std::string>(p, 1), "room-9");
    EXPECT_FALSE(mainView.shown) << "the main menu closes";
}

TEST_F(GameCallbackTest, KickOutClosesTheWaitingRoom) {
    // Opened directly with the parameters a created room would have, so the test does not depend
    // on the call that normally opens it.
    ViewManager::Ins().open(ViewDef::WaitTeam, {waitType::creat, std::string("r")});
    ASSERT_TRUE(waitTeam.shown);
    server->CallClient("kickOutMe", {});
    EXPECT_TRUE(PumpUntil([&] { return !waitTeam.shown; }));
}

TEST_F(GameCallbackTest, InvitationOutsideIdleOrOwnRoomIsIgnored) {
    // These are the states in which the player is being matched or is playing.
    for (PlayerState s : {PlayerState::randommatch, PlayerState::mathBattle, PlayerState::friendsBattle}) {
        SetState(s);
        server->CallClient("inviteJoinRoom", {std::int32_t{7}, std::string("room-1")});
        Barrier();
        EXPECT_TRUE(prompt.opened.empty()) << PlayerStateName(s);
        // The invitation is dropped silently: no refusal goes back to the inviter either.
        EXPECT_TRUE(sends.empty()) << PlayerStateName(s);
    }
}

// Adds a local web server for tests in which a call needs player data. The server gives the same
// body to every request, so a test picks the answer once and then checks which addresses were
// asked for.
class GameInvitationTest : public GameCallbackTest {
  protected:
    void Serve(const std::string& body) {
        http = std::make_unique<RawHttpServer>(RawHttpServer::JsonAnswer(body));
        // All three base addresses lead to the same server, so it does not matter which one is
        // selected.
        HTTP::Ins().Configure(http->base(), http->base(), http->base(), "salt123");
        HTTP::Ins().SetAddressSource([] { return 0; });
    }
    void TearDown() override {
        // The base class shuts down first, while the web server is still there to answer a request
        // under way. After that the address source is handed back to the app's own setting,
        // because HTTP is shared between tests.
        GameCallbackTest::TearDown();
        HTTP::Ins().SetAddressSource([] { return static_cast<int>(APP::Ins().httpAddress); });
        http.reset();
    }
    std::unique_ptr<RawHttpServer> http;
};

constexpr const char* kInviter =
    R"({"code":0,"msg":"ok","data":{"id":7,"name":"Ann","icon":"http://127.0.0.1/ann.png"}})";

TEST_F(GameInvitationTest, AcceptingFromTheMenusJoinsTheRoomAndRefusingSaysSo) {
    Serve(kInviter);
    // The call carries just an id and a room name. The client has to fetch the inviter's profile
    // before it can show a name and picture, so the prompt appears only after the web answer.
    server->CallClient("inviteJoinRoom", {std::int32_t{7}, std::string("room-1")});
    ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
    ASSERT_FALSE(http->Requests().empty());
    EXPECT_NE(http->Requests()[0].find("GET /player/get/7 "), std::string::npos) << http->Requests()[0];
    const FriendTips* tips = FriendPrompt();
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->name, "Ann");
    EXPECT_EQ(tips->icon, "http://127.0.0.1/ann.png");
    EXPECT_EQ(tips->title, "Invites you");
    ASSERT_TRUE(tips->entAction && tips->cleAction);

    // The menu is opened so that its closing on acceptance can be seen.
    ViewManager::Ins().open(ViewDef::Main);
    tips->entAction();
    EXPECT_FALSE(mainView.shown) << "every view closes";
    EXPECT_TRUE(background.shown);
    ASSERT_TRUE(waitTeam.shown);
    // The same screen serves both roles: join marks a guest, creat the owner of the room.
    EXPECT_EQ(*ViewParam<waitType>(waitTeam.opened.back(), 0), waitType::join);
    EXPECT_EQ(*ViewParam<std::string>(waitTeam.opened.back(), 1), "room-1");
    // The order matters here: the inviter is told of the acceptance first, then the room is
    // joined.
    ASSERT_EQ(SentMethods(),
              (std::vector<std::string>{PkServerConst::pkInviteConfirm, PkServerConst::joinRoom}));
    // The integers are the inviter, the player's own id and the answer, 1 for accept. A refusal
    // sends the same message with 0.
    EXPECT_EQ(IntArgs(0), (std::vector<std::int32_t>{7, kUid, 1}));
    EXPECT_EQ(IntArgs(1), (std::vector<std::int32_t>{kUid}));
    EXPECT_EQ(sends[1].second.at(1).Get<std::string>(), "room-1");

    sends.clear();
    // Calls the other action of the same prompt record. Refusing sends the one message and joins
    // nothing.
    tips->cleAction();
    ASSERT_EQ(SentMethods(), (std::vector<std::string>{PkServerConst::pkInviteConfirm}));
    EXPECT_EQ(IntArgs(0), (std::vector<std::int32_t>{7, kUid, 0}));
}

TEST_F(GameInvitationTest, AcceptingWhileWaitingInOwnRoomLeavesItFirst) {
    Serve(kInviter);
    // Waiting in a room of one's own is the other state that lets an invitation through.
    SetState(PlayerState::friendsMatch);
    server->CallClient("inviteJoinRoom", {std::int32_t{7}, std::string("room-2")});
    ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
    const FriendTips* tips = FriendPrompt();
    ASSERT_TRUE(tips);
    tips->entAction();
    // The old room is left before anything else is sent, so the player is not in two rooms at
    // once.
    EXPECT_EQ(SentMethods(),
              (std::vector<std::string>{PkServerConst::exitRoom, PkServerConst::pkInviteConfirm,
                                        PkServerConst::joinRoom}));
    EXPECT_TRUE(waitTeam.opened.empty()) << "the room screen stays";
}

TEST_F(GameInvitationTest, RefusedProfileRequestOpensNoPrompt) {
    // The web request itself succeeds; the refusal is the non-zero code inside the JSON.
    Serve(R"({"code":3,"msg":"no such player"})");
    LogCapture log;
    server->CallClient("inviteJoinRoom", {std::int32_t{7}, std::string("room-1")});
    // The barrier covers only calls on the game connection, and the web answer comes in its own
    // time. Waiting for the log line first makes sure the refusal has arrived before the absence
    // of a prompt is checked.
    ASSERT_TRUE(PumpUntil([&] { return log.Has("no such player"); })) << "the refusal is logged with its msg";
    Barrier();
    EXPECT_TRUE(prompt.opened.empty());
    EXPECT_TRUE(sends.empty());
}

TEST_F(GameInvitationTest, AcceptedFriendRequestRefreshesTheFriendsListOnceASecondLater) {
    Serve(R"({"code":0,"msg":"ok","data":[]})");
    float now = 100.0f;
    // A clock set by hand lets a second pass at once. It reads the local variable now, which is
    // why the last line of the test puts the engine's time back.
    Clock::Ins().SetSource({[&] { return now; }, [] { return 0.016f; }});
    auto step = [&](float seconds) {
        now += seconds;
        // The clock is updated before the timers, so that the timers see the time just set.
        Clock::Ins().Update();
        TimerManager::Ins().Update();
    };
    // Publishes 100 as the current time before any timer starts; otherwise a new timer could count
    // from an older clock value.
    step(0);

    // The second argument is the answer: 0 starts no timer, 1 below starts the refresh.
    server->CallClient("addFriendConfirm", {std::int32_t{7}, std::int32_t{0}});
    Barrier();
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::InquireFriends), nullptr)
        << "any other statu does nothing";

    server->CallClient("addFriendConfirm", {std::int32_t{7}, std::int32_t{1}});
    ASSERT_TRUE(WaitFor([] { return TimerManager::Ins().GetTimer(TimerID::InquireFriends) != nullptr; }));
    // 0.9 seconds are short of the delay and the next 0.2 bring the total to 1.1, so the request
    // must fall between the two steps.
    step(0.9f);
    EXPECT_TRUE(http->Requests().empty()) << "not before a second has passed";
    step(0.2f);
    ASSERT_TRUE(WaitFor([&] { return !http->Requests().empty(); }));
    EXPECT_NE(http->Requests()[0].find("GET /player/friends/get/4242 "), std::string::npos);
    // The timer is gone after firing, so the list is not requested again every second.
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::InquireFriends), nullptr) << "it refreshes once";
    Clock::Ins().SetSource({[] { return Time::time(); }, [] { return Time::deltaTime(); }});
}

TEST_F(GameInvitationTest, FriendRequestAnswersWithBothIdsAndRefreshesFriendsOnAccept) {
    Serve(R"({"code":0,"msg":"ok","data":{"id":8,"name":"Bo","icon":"bo"}})");
    // The first id is the player who asks, the second the one being asked. Both go back in the
    // answer, followed by 1 or 0.
    server->CallClient("addFriend", {std::int32_t{8}, std::int32_t{kUid}});
    ASSERT_TRUE(PumpUntil([&] { return prompt.shown; }));
    const FriendTips* tips = FriendPrompt();
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->name, "Bo");
    EXPECT_EQ(tips->title, "Wants to be friends");
    // The profile request for the prompt is already counted, so the refresh is recognised by the
    // number growing beyond this.
    std::size_t before = http->Requests().size();

    tips->cleAction();
    ASSERT_EQ(SentMethods(), (std::vector<std::string>{PkServerConst::friendInviteConfirm}));
    EXPECT_EQ(IntArgs(0), (std::vector<std::int32_t>{8, kUid, 0}));
    EXPECT_EQ(http->Requests().size(), before) << "a refusal refreshes nothing";

    sends.clear();
    tips->entAction();
    ASSERT_EQ(SentMethods(), (std::vector<std::string>{PkServerConst::friendInviteConfirm}));
    EXPECT_EQ(IntArgs(0), (std::vector<std::int32_t>{8, kUid, 1}));
    // Acceptance asks for the friends list at once, without the delay used when the other side
    // accepts.
    ASSERT_TRUE(WaitFor([&] { return http->Requests().size() > before; }));
    EXPECT_NE(http->Requests().back().find("GET /player/friends/get/4242 "), std::string::npos);
}

TEST_F(GameCallbackTest, EachCallWritesItsLineToTheOnScreenLog) {
    const struct {
        const char* method;
        std::vector<RpcValue> args;
        const char* line;
    } cases[] = {
        {"question",
         {std::int32_t{11}, std::int32_t{2}, std::int32_t{7}},
         "question: questid 11 questimMark2 "},
        {"errorCode", {std::int32_t{5}, std::int32_t{7}}, "errorCode :code5  playerid7 "},
        {"addFriend", {std::int32_t{8}, std::int32_t{9}}, "addFriend:  sourceid 8 : targetid 9"},
        {"unleashProp", {std::int32_t{7}, std::int32_t{3}}, "unleashProp: playerid 7 : propid 3"},
        {"createdRoomSuccess", {std::string("r5")}, "createdRoomSuccess : roomid r5 "},
        {"heartbeat", {std::int64_t{1234567890123}}, "heartbeat: timestamp 1234567890123 "},
    };
    // The rows include addFriend and createdRoomSuccess, which can open a prompt or a room in
    // other states.
    SetState(PlayerState::mathBattle);  // nothing is opened meanwhile
    for (const auto& c : cases) {
        // Without clearing, a line left by an earlier call could satisfy the search.
        Logger::Clear();
        server->CallClient(c.method, c.args);
        // The search is for an exact part of the log, spaces included, so a change in the spacing
        // of a line fails its row. It needs no frames, so the lines must be written without one.
        EXPECT_TRUE(WaitFor([&] { return Logger::Text().find(c.line) != std::string::npos; }))
            << c.method << ": " << Logger::Text();
    }
}
