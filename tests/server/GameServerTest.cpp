// The game server against clients: a framework client with a recording "GameCallback" service
// plays ranked and friends' battles at fast pace; raw peers send what a client should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "GameTestPeers.h"
#include "rpc/RpcResult.h"
#include "server/game/GameServer.h"

namespace {

// Plays whole battles against a GameServer on a local UDP port and checks the calls it pushes
// back. The fixture starts the server on a FakeDirectory and connects a framework client for kUid,
// whose recorder keeps the pushes in order and can run a hook on each question. Tests log in, send
// one-way calls, wait for a recorded push or a counter, then inspect the record; CheckBattle
// replays it for a complete battle. Raw peers act as the second player 7001 or send broken
// datagrams.
constexpr std::int32_t kUid = 4242;

// Remembers friendships instead of storing them; knows two players and the built-in robots.
class FakeDirectory : public GameDirectory {
  public:
    bool Authoritative() const override { return true; }
    // Robots are looked up first, then the two real players; other ids give nullopt, which is how
    // a login by an unknown player is tested. The real players have the name "someone" here, yet
    // the room tests expect an empty name for them, so a name leaking into a room list would show.
    std::optional<GamePerson> Find(std::int32_t id) override {
        for (auto& r : robots_->Robots())
            if (r.id == id) return r;
        if (id == kUid || id == 7001) return GamePerson{id, "someone", "icon1", false};
        return std::nullopt;
    }
    std::vector<GamePerson> Robots() override { return robots_->Robots(); }
    // Keeps the pair in the order given and does not drop duplicates, so a friendship stored twice
    // would show as a second entry.
    bool AddFriendship(std::int32_t a, std::int32_t b) override {
        std::scoped_lock lock(mu);
        friendships.push_back({a, b});
        return true;
    }
    // Only the latest status of each player is kept; earlier ones are overwritten.
    void SetStatus(std::int32_t id, std::int32_t status) override {
        std::scoped_lock lock(mu);
        statuses[id] = status;
    }
    std::mutex mu;  // guards friendships, statuses
    std::vector<std::pair<std::int32_t, std::int32_t>> friendships;
    std::map<std::int32_t, std::int32_t> statuses;

  private:
    std::unique_ptr<GameDirectory> robots_ = BuiltInDirectory();
};

// Loads the tables from the same assets folder as the server, so the ids can be compared with
// those it asks. A load failure is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::set<std::int32_t> TableQuestionIds() {
    GameTables t;
    EXPECT_FALSE(GameTables::Load(QUIZ_ASSETS_DIR, GameServer::kQuestionsPerBattle, t));
    std::set<std::int32_t> ids;
    for (auto& q : t.questions) ids.insert(q.id);
    return ids;
}

class GameServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameServerOptions opt;
        opt.assetsDir = QUIZ_ASSETS_DIR;
        opt.pace = Pace();
        opt.seed = 7;
        opt.directory = directory.get();
        ASSERT_FALSE(server.Start(opt));
        ASSERT_GT(server.port(), 0);
        client = std::make_shared<RpcUdpDuplexClient>();
        // Registered before connecting, so that no push can arrive without a recorder to take it.
        client->Callback(recorder);
        ASSERT_TRUE(client->Connect("127.0.0.1", server.port()));
    }
    // SetUp calls this to choose the server's timing. The test framework runs SetUp after
    // construction, so an override in a derived fixture takes effect.
    virtual GamePace Pace() const { return GamePace::Fast(); }
    void TearDown() override {
        recorder->OnQuestion(nullptr);  // the hooks hold the client, which holds the recorder
        client->Close();
        server.Stop();
    }
    // Announces kUid and waits for the heartbeat that proves the server has it.
    void LogIn() {
        // The login call brings no answer of its own; the heartbeat behind it does, and only for a
        // player who is logged in.
        client->Service("playerServer.login", {kUid});
        auto rs = client->InvokeSync("playerServer.heartbeat", {kUid}, 5000);
        ASSERT_TRUE(rs);
        EXPECT_GT(rs->Get<std::int64_t>(), 0);
    }
    // Answers every question at once, right on odd marks.
    void AnswerEveryQuestion() {
        // The hook answers from inside the question push, so mark 3 is answered right and mark 4
        // wrong. CheckBattle relies on this pattern. The hook keeps its own shared pointer to the
        // client, which TearDown releases.
        recorder->OnQuestion([c = client](std::int32_t questId, std::int32_t mark) {
            c->Service("roomServer.finisheQuestion", {kUid, questId, mark % 2 == 1});
        });
    }
    // Checks a finished battle of `players`: ten questions with marks 1..10, every player ranked
    // once per question before its end, right answers ranked 1, 2, ... in arrival order.
    void CheckBattle(const std::set<std::int32_t>& players) {
        // Call this only after gameEnd has been recorded and with AnswerEveryQuestion active. The
        // calls are replayed in arrival order: question opens a round, playerRank is allowed only
        // in an open round, and questionEnd closes it.
        auto calls = recorder->Calls();
        const std::set<std::int32_t> table = TableQuestionIds();
        std::set<std::int32_t> asked;
        int mark = 0;
        std::int32_t current = 0;
        std::map<std::int32_t, int> rankedThisQuestion;
        int nextRight = 1;
        bool open = false;
        for (const GameCall& c : calls) {
            if (c.method == "question") {
                EXPECT_FALSE(open) << "question before the previous one ended";
                ++mark;
                EXPECT_EQ(c.ints[1], mark);
                // The values of a question are its id, its mark and the player it is sent to.
                EXPECT_EQ(c.ints[2], kUid);
                EXPECT_TRUE(table.count(c.ints[0])) << c.ints[0];
                EXPECT_TRUE(asked.insert(c.ints[0]).second) << "asked twice: " << c.ints[0];
                current = c.ints[0];
                rankedThisQuestion.clear();
                nextRight = 1;
                open = true;
            } else if (c.method == "playerRank") {
                // The values of a rank are the player, the question id, 1 or 0 for right or wrong,
                // and the place among the right answers.
                EXPECT_TRUE(open);
                EXPECT_EQ(c.ints[1], current);
                EXPECT_TRUE(players.count(c.ints[0])) << c.ints[0];
                // A missing entry starts at 0, so a player's first rank makes it 1 and a second
                // one makes it 2, which fails.
                EXPECT_EQ(++rankedThisQuestion[c.ints[0]], 1) << "ranked twice: " << c.ints[0];
                // Only right answers use up a place: right, wrong, right must give places 1 and 2,
                // and the wrong one's place is not checked.
                if (c.ints[2] == 1) {
                    EXPECT_EQ(c.ints[3], nextRight++);
                }
            } else if (c.method == "questionEnd") {
                EXPECT_TRUE(open);
                // The map has one entry for each player ranked since the question opened, so equal
                // sizes mean nobody was left out, whether they answered or not.
                EXPECT_EQ(rankedThisQuestion.size(), players.size()) << "question " << mark;
                open = false;
            }
        }
        EXPECT_EQ(mark, GameServer::kQuestionsPerBattle);
        EXPECT_EQ(recorder->Count("questionEnd"), GameServer::kQuestionsPerBattle);
        ASSERT_EQ(recorder->Count("gameEnd"), 1);
        EXPECT_EQ(recorder->Calls("gameEnd")[0].ints[0], kUid);
        // Nothing may follow the end of the battle in the list taken above.
        EXPECT_EQ(calls.back().method, "gameEnd");
        // Our own answers come back as we gave them.
        for (const GameCall& q : recorder->Calls("question")) {
            // Looks up our rank by question id, which is unique within a battle. Mark 7 must come
            // back as 1 and mark 8 as 0; an answer that was lost or changed on the way fails here.
            bool found = false;
            for (const GameCall& r : recorder->Calls("playerRank"))
                if (r.ints[0] == kUid && r.ints[1] == q.ints[0]) {
                    found = true;
                    EXPECT_EQ(r.ints[2], q.ints[1] % 2 == 1 ? 1 : 0) << "mark " << q.ints[1];
                }
            EXPECT_TRUE(found) << "no rank for our answer to " << q.ints[0];
        }
    }

    // Declared before the server, which holds a plain pointer to it, so it is destroyed after the
    // server.
    std::unique_ptr<FakeDirectory> directory = std::make_unique<FakeDirectory>();
    GameServer server;
    std::shared_ptr<GameCallbackRecorder> recorder = std::make_shared<GameCallbackRecorder>();
    std::shared_ptr<RpcUdpDuplexClient> client;
};

}  // namespace

TEST_F(GameServerTest, HeartbeatAnswersWithTheServerClockAfterLogin) {
    LogIn();
    EXPECT_EQ(server.OnlineCount(), 1);
    auto first = client->InvokeSync("playerServer.heartbeat", {kUid}, 5000);
    ASSERT_TRUE(first);
    EXPECT_GT(first->Get<std::int64_t>(), 0);
}

TEST_F(GameServerTest, RankedRoomFillsWithRobotsAndPlaysTenQuestions) {
    LogIn();
    AnswerEveryQuestion();
    client->Service("roomServer.matchingRoom", {kUid, 3});
    ASSERT_TRUE(recorder->WaitCall("gameEnd"));

    auto rooms = recorder->Calls("playersInRoom");
    ASSERT_FALSE(rooms.empty());
    // The last list is the full room, as each one holds the whole room at that moment, not just
    // the newcomer.
    const PlayerList& full = rooms.back().room;
    ASSERT_EQ(full.Players.size(), GameServer::kRankedRoomSize);
    EXPECT_EQ(full.MasterId, kUid);
    EXPECT_FALSE(full.RoomId.empty());
    std::set<std::int32_t> players;
    for (const RpcPlayer& p : full.Players) {
        players.insert(p.Id);
        if (p.Id == kUid) {
            EXPECT_EQ(p.Name, "") << "real players travel without a name";
        } else {
            EXPECT_FALSE(p.Name.empty()) << "robot " << p.Id;
            EXPECT_TRUE(directory->Find(p.Id)->robot);
        }
    }
    // The set drops repeated ids, so this size proves that no robot sits in the room twice.
    EXPECT_EQ(players.size(), GameServer::kRankedRoomSize);
    // Robots arrive one at a time: each list is one longer than the last.
    for (std::size_t i = 0; i < rooms.size(); ++i) EXPECT_EQ(rooms[i].room.Players.size(), i + 1);
    CheckBattle(players);
}

TEST_F(GameServerTest, FriendsRoomWithRobotFriendWhoAccepts) {
    LogIn();
    AnswerEveryQuestion();
    const GamePerson robot = directory->Robots().front();
    client->Service("roomServer.createRoom", {kUid});
    auto created = recorder->WaitCall("createdRoomSuccess");
    ASSERT_TRUE(created);
    const std::string roomId = created->text;
    ASSERT_FALSE(roomId.empty());

    client->Service("playerServer.pkInvite", {kUid, robot.id, roomId});
    auto confirm = recorder->WaitCall("inviteJoinRoomConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->ints, (std::vector<std::int32_t>{robot.id, 1}));
    // Waits for the list with two players, as the list with the master alone comes first. The
    // robot accepts and enters by itself; no join call is sent for it.
    auto two =
        recorder->WaitCall("playersInRoom", [](const GameCall& c) { return c.room.Players.size() == 2; });
    ASSERT_TRUE(two);
    EXPECT_EQ(two->room.RoomId, roomId);
    EXPECT_EQ(two->room.MasterId, kUid);
    EXPECT_EQ(two->room.Players[1].Id, robot.id);
    EXPECT_EQ(two->room.Players[1].Name, robot.name);

    // A friends' room waits for its master to begin, whereas the ranked test above gets its
    // questions without this call.
    client->Service("roomServer.beginQuestion", {kUid});
    ASSERT_TRUE(recorder->WaitCall("gameEnd"));
    CheckBattle({kUid, robot.id});
}

TEST_F(GameServerTest, FiredPropIsEchoedOncePerBattle) {
    LogIn();
    // The props are fired before the answer to the first question, while the battle is surely
    // still running.
    recorder->OnQuestion([c = client](std::int32_t questId, std::int32_t mark) {
        if (mark == 1) {
            c->Service("roomServer.fireProp", {kUid, 1});
            c->Service("roomServer.fireProp", {kUid, 1});   // twice: counts once
            c->Service("roomServer.fireProp", {kUid, 99});  // no such prop
        }
        c->Service("roomServer.finisheQuestion", {kUid, questId, true});
    });
    client->Service("roomServer.matchingRoom", {kUid, 1});
    ASSERT_TRUE(recorder->WaitCall("gameEnd"));
    // Counted only after gameEnd, so an echo of the second shot or of the unknown prop would have
    // had the whole battle to arrive.
    auto echoes = recorder->Calls("unleashProp");
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].ints, (std::vector<std::int32_t>{kUid, 1}));
}

TEST_F(GameServerTest, StatusQueryReportsOnlineRobotsAndOfflinePlayers) {
    LogIn();
    const std::int32_t robot = directory->Robots().front().id;
    client->Service("playerServer.queryPlayerStatus",
                    {kUid, ToRpcValue(std::vector<std::int32_t>{robot, 7001, kUid, 5})});
    auto status = recorder->WaitCall("friendStatus");
    ASSERT_TRUE(status);
    ASSERT_EQ(status->players.size(), 4u);
    // The answer keeps the order of the query. The robot counts as online without a login, kUid is
    // logged in, and 7001 is known to the directory but has not logged in, so it is offline like
    // 5.
    const struct { std::int32_t id, status; } want[] = {{robot, 4}, {7001, 8}, {kUid, 4}, {5, 8}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(status->players[i].Id, want[i].id);
        EXPECT_EQ(status->players[i].Status, want[i].status) << want[i].id;
    }
    // The server writes to the directory from its own side while the test reads, so the maps are
    // touched only under the lock.
    std::scoped_lock lock(directory->mu);
    EXPECT_EQ(directory->statuses[kUid], 4);
}

TEST_F(GameServerTest, RobotAcceptsAFriendRequestAndTheFriendshipIsStored) {
    LogIn();
    const std::int32_t robot = directory->Robots()[2].id;
    client->Service("playerServer.friendInvite", {kUid, robot});
    auto confirm = recorder->WaitCall("addFriendConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->ints, (std::vector<std::int32_t>{robot, 1}));
    std::scoped_lock lock(directory->mu);
    // Read without waiting: this holds only while the server stores the friendship before it sends
    // the confirmation. The pair has the one who asked first.
    ASSERT_EQ(directory->friendships.size(), 1u);
    EXPECT_EQ(directory->friendships[0], std::make_pair(kUid, robot));
}

TEST_F(GameServerTest, InvitedRealPlayerJoinsTheRoom) {
    LogIn();
    RawGamePeer guest(server.port());
    guest.Call("playerServer.login", {7001});
    client->Service("roomServer.createRoom", {kUid});
    auto created = recorder->WaitCall("createdRoomSuccess");
    ASSERT_TRUE(created);
    // The room's first list (the master alone) is pushed after the creation answer: wait for
    // it, or the count below reads a push still on its way.
    ASSERT_TRUE(recorder->WaitCall("playersInRoom"));

    // Without an invitation the private room stays closed.
    guest.Call("roomServer.joinRoom", {7001, created->text});
    // Sent after the guest's early join attempt. Its arrival at the guest marks a point by which
    // the server has dealt with that attempt.
    client->Service("playerServer.pkInvite", {kUid, 7001, created->text});
    auto invite = guest.Expect("GameCallback.inviteJoinRoom");
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->at(0).Get<std::int32_t>(), kUid);
    EXPECT_EQ(invite->at(1).Get<std::string>(), created->text);
    // A list the refused join would have caused went out before the invitation did; our reading
    // thread records it before it takes this answer.
    ASSERT_TRUE(client->InvokeSync("playerServer.heartbeat", {kUid}, 5000));
    EXPECT_EQ(recorder->Count("playersInRoom"), 1) << "joined without an invitation";

    // Unlike a robot, a real player must answer the invitation and then join with a call of its
    // own. The values are the inviter, the one invited and 1 for yes.
    guest.Call("playerServer.pkInviteConfirm", {kUid, 7001, 1});
    guest.Call("roomServer.joinRoom", {7001, created->text});
    auto confirm = recorder->WaitCall("inviteJoinRoomConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->ints, (std::vector<std::int32_t>{7001, 1}));
    auto two =
        recorder->WaitCall("playersInRoom", [](const GameCall& c) { return c.room.Players.size() == 2; });
    ASSERT_TRUE(two);
    EXPECT_EQ(two->room.Players[1].Id, 7001);
    EXPECT_EQ(two->room.Players[1].Name, "");

    // The guest leaves: the master is alone again.
    guest.Call("roomServer.exitRoom", {7001});
    // Three lists in all: the master alone, both players, then the master alone again, so index 2
    // is the list sent after the guest left.
    ASSERT_TRUE(WaitFor([&] { return recorder->Count("playersInRoom") == 3; }));
    EXPECT_EQ(recorder->Calls("playersInRoom")[2].room.Players.size(), 1u);
}

TEST_F(GameServerTest, CallsForAnotherPlayerOrWithoutLoginAreRefused) {
    LogIn();
    RawGamePeer other(server.port());
    // Four of the five calls below must be refused; the login of 7001 between them is valid. It
    // makes the second matching call differ from the first: the sender is now logged in, but not
    // as the player it names.
    const std::uint64_t before = server.Refused();
    other.Call("roomServer.matchingRoom", {kUid, 1});  // not logged in
    other.Call("playerServer.login", {7001});
    other.Call("roomServer.matchingRoom", {kUid, 1});               // someone else's uid
    other.Call("playerServer.login", {12345});                      // a player nobody knows
    other.Call("playerServer.login", {directory->Robots()[0].id});  // robots do not log in
    ASSERT_TRUE(WaitFor([&] { return server.Refused() >= before + 4; }));
    // Ours still works, and nothing moved it into a room.
    auto rs = client->InvokeSync("playerServer.heartbeat", {kUid}, 5000);
    ASSERT_TRUE(rs);
    EXPECT_EQ(recorder->Count("playersInRoom"), 0);
    // kUid and 7001 only; neither the unknown player nor the robot was let in.
    EXPECT_EQ(server.OnlineCount(), 2);
}

TEST_F(GameServerTest, HostileDatagramsAreDroppedAndTheServerCarriesOn) {
    LogIn();
    // A valid request that the cases below cut or alter: a four-byte length, then the frame.
    const std::vector<std::uint8_t> login = GameRequest("playerServer.login", {kUid});
    // Puts any length in front, high byte first, whatever the real size of the rest. For 1000 the
    // four bytes are 0, 0, 3 and 232.
    auto withLength = [](std::uint32_t n, std::vector<std::uint8_t> rest) {
        // Prepended in place: g++ 12 at -O2 misreads an insert after a 4-byte vector as out of bounds.
        rest.insert(rest.begin(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                   static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        return rest;
    };
    std::vector<std::uint8_t> frame(login.begin() + 4, login.end());
    std::vector<std::uint8_t> badHead = frame;
    // The frame opens with a four-byte head length, high byte first; index 3 is its lowest byte,
    // so the head now claims at least 200 bytes.
    badHead[3] = 200;  // head length past the end
    std::vector<std::uint8_t> badBody = frame;
    // Skips the 4 bytes of head length and the 13 of the head; the body length starts at index 17,
    // and index 20 is its lowest byte. The outer length stays correct, so only this inner one is
    // wrong.
    badBody[4 + 13 + 3] = 0x7f;  // body length past the end
    const struct {
        const char* name;
        std::vector<std::uint8_t> datagram;
    } cases[] = {
        {"three bytes", {0, 0, 0}},
        {"envelope longer than the datagram", withLength(1000, frame)},
        {"negative envelope length", withLength(0xffffffffu, frame)},
        {"zero envelope length", withLength(0, {})},
        {"truncated frame", std::vector<std::uint8_t>(login.begin(), login.end() - 3)},
        {"head length past the end", withLength(static_cast<std::uint32_t>(badHead.size()), badHead)},
        {"body length past the end", withLength(static_cast<std::uint32_t>(badBody.size()), badBody)},
        {"unknown message type", GameEnvelope(GameFrame(StringHashCode("playerServer.login"), 9, 1, {0}))},
        {"truncated argument",
         GameEnvelope(GameFrame(StringHashCode("playerServer.login"), 4, 1, {8, 0, 1, 0}))},
        {"wrong argument type",
         GameEnvelope(GameFrame(StringHashCode("playerServer.login"), 4, 1, {11, 0, 1, 0, 0, 0, 1, 'x', 0}))},
        {"list count past the end",
         GameEnvelope(GameFrame(StringHashCode("playerServer.queryPlayerStatus"), 4, 1,
                                {8, 0, 1, 0, 0, 0x10, 0x92, 17, 0, 2, 8, 0x7f, 0xff, 0xff, 0xff, 0}))},
        {"missing argument", GameEnvelope(GameFrame(StringHashCode("roomServer.matchingRoom"), 4, 1,
                                                    {8, 0, 1, 0, 0, 0x10, 0x92, 0}))},
        {"unknown method key", GameRequest("roomServer.noSuchMethod", {kUid})},
        {"reply nobody asked for",
         GameEnvelope(GameFrame(StringHashCode("heartbeat"), 2, 777, {1, 0, 0, 0}))},
    };
    RawGamePeer hostile(server.port());
    for (const auto& c : cases) {
        // A broken datagram may be counted as malformed or, if it parses, as refused. The sum lets
        // one check serve all cases.
        const std::uint64_t seen = server.Malformed() + server.Refused();
        hostile.Send(c.datagram);
        // Our heartbeat is read after the datagram: answered only if the server still reads.
        auto rs = client->InvokeSync("playerServer.heartbeat", {kUid}, 5000);
        ASSERT_TRUE(rs) << c.name;
        EXPECT_GT(server.Malformed() + server.Refused(), seen) << c.name;
    }
    // A heartbeat for our uid from the peer that never logged in is not answered either.
    hostile.Send(GameRequest("playerServer.heartbeat", {kUid}, 1, 99));
    // Here silence is the expected result, so the wait has to run out.
    EXPECT_FALSE(hostile.ReceiveFrame(300));
    // Nothing it sent reached the game.
    EXPECT_EQ(server.OnlineCount(), 1);
    EXPECT_EQ(recorder->Count("playersInRoom"), 0);
}

TEST_F(GameServerTest, MissedQuestionIsSentAgainAndAFinishedBattleEndsAgain) {
    LogIn();
    // Counts arrivals of question 3 only, since the mark is tested first. The first arrival sees 0
    // and asks again without answering; the second sees 1 and answers, so the battle can go on.
    std::atomic<int> thirds{0};
    recorder->OnQuestion([c = client, &thirds](std::int32_t questId, std::int32_t mark) {
        // The first time question 3 arrives it is "lost": the client asks for it by its mark.
        if (mark == 3 && thirds++ == 0) {
            c->Service("roomServer.getQuestionByIndex", {kUid, 3});
            return;
        }
        c->Service("roomServer.finisheQuestion", {kUid, questId, true});
    });
    client->Service("roomServer.matchingRoom", {kUid, 2});
    ASSERT_TRUE(recorder->WaitCall("gameEnd"));
    // Holds all the questions received; the loop picks out those with mark 3.
    auto thirdMarks = recorder->Calls("question");
    std::vector<std::int32_t> ids;
    for (auto& q : thirdMarks)
        if (q.ints[1] == 3) ids.push_back(q.ints[0]);
    // One push was ignored and one requested, and both must carry the same question, not a new
    // draw.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    // Asking past the last question after the end repeats the end.
    client->Service("roomServer.getQuestionByIndex", {kUid, GameServer::kQuestionsPerBattle + 1});
    ASSERT_TRUE(WaitFor([&] { return recorder->Count("gameEnd") == 2; }));
}

TEST_F(GameServerTest, LeavingABattleStopsItAndTheNextMatchStartsAfresh) {
    LogIn();
    std::atomic<bool> left{false};
    recorder->OnQuestion([c = client, &left](std::int32_t questId, std::int32_t mark) {
        // exchange returns the old value, so only the first question 2 makes us leave. Question 2
        // of the next battle finds it already true and is answered, or that battle would be left
        // as well.
        if (mark == 2 && !left.exchange(true)) {
            c->Service("roomServer.exitRoom", {kUid});
            c->Service("roomServer.matchingRoom", {kUid, 1});
            return;
        }
        // Wrong answers are enough here: a battle runs to its end whatever the answers are.
        c->Service("roomServer.finisheQuestion", {kUid, questId, false});
    });
    client->Service("roomServer.matchingRoom", {kUid, 4});
    ASSERT_TRUE(recorder->WaitCall("gameEnd"));
    // Marks 1, 2 of the first battle, then 1..10 of the second: the first room asked nothing
    // more once we had left it.
    std::vector<std::int32_t> marks;
    for (auto& q : recorder->Calls("question")) marks.push_back(q.ints[1]);
    // Twelve marks are expected: 1 and 2 from the room we left, then 1 to 10. A question still
    // sent by the old room would show as an extra mark.
    std::vector<std::int32_t> want{1, 2};
    for (int m = 1; m <= GameServer::kQuestionsPerBattle; ++m) want.push_back(m);
    EXPECT_EQ(marks, want);
    // The battle we left must not report an end to us.
    EXPECT_EQ(recorder->Count("gameEnd"), 1);
}

TEST(GameServerSessions, PlayerNotHeardFromGoesOffline) {
    FakeDirectory directory;
    GameServer server;
    GameServerOptions opt;
    opt.assetsDir = QUIZ_ASSETS_DIR;
    opt.pace = GamePace::Fast();
    // The fixture is not used because this must be set before the server starts. The peer sends
    // nothing after its login, so its session runs into this limit.
    opt.pace.sessionIdle = std::chrono::milliseconds(200);
    opt.directory = &directory;
    ASSERT_FALSE(server.Start(opt));
    RawGamePeer peer(server.port());
    peer.Call("playerServer.login", {kUid});
    // The count is also 0 before the login arrives; without first seeing 1, the next wait could
    // pass at once.
    ASSERT_TRUE(WaitFor([&] { return server.OnlineCount() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return server.OnlineCount() == 0; }));
    std::scoped_lock lock(directory.mu);
    EXPECT_EQ(directory.statuses[kUid], 8);
}

TEST_F(GameServerTest, OnlyTheMasterStartsABattleOfTwoRealPlayers) {
    LogIn();
    AnswerEveryQuestion();
    RawGamePeer guest(server.port());
    guest.Call("playerServer.login", {7001});
    client->Service("roomServer.createRoom", {kUid});
    auto created = recorder->WaitCall("createdRoomSuccess");
    ASSERT_TRUE(created);
    client->Service("playerServer.pkInvite", {kUid, 7001, created->text});
    // The guest answers only once the invitation is here. The two peers send independently, so an
    // earlier answer could reach the server before the invitation exists.
    ASSERT_TRUE(guest.Expect("GameCallback.inviteJoinRoom"));
    guest.Call("playerServer.pkInviteConfirm", {kUid, 7001, 1});
    guest.Call("roomServer.joinRoom", {7001, created->text});
    ASSERT_TRUE(
        recorder->WaitCall("playersInRoom", [](const GameCall& c) { return c.room.Players.size() == 2; }));

    // The master has not begun yet, so the only call that can raise this counter or start a
    // question is the guest's.
    const std::uint64_t before = server.Refused();
    guest.Call("roomServer.beginQuestion", {7001});
    ASSERT_TRUE(WaitFor([&] { return server.Refused() > before; }));
    EXPECT_EQ(recorder->Count("question"), 0);

    client->Service("roomServer.beginQuestion", {kUid});
    auto first = guest.Expect("GameCallback.question");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->at(1).Get<std::int32_t>(), 1);
    // Each player's copy of the question carries that player's own id in the third value; the
    // question id and mark are the same for both.
    EXPECT_EQ(first->at(2).Get<std::int32_t>(), 7001);
    auto ours = recorder->WaitCall("question");
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->ints[0], first->at(0).Get<std::int32_t>()) << "both are asked the same question";
    // The guest's right answer reaches the master, ranked among the two right ones.
    guest.Call("roomServer.finisheQuestion", {7001, ours->ints[0], true});
    // Filtered by player because our own rank for this question may come first.
    auto rank = recorder->WaitCall("playerRank", [](const GameCall& c) { return c.ints[0] == 7001; });
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->ints[2], 1);
    // Our hook also answers mark 1 right, and the two answers race, so the guest may take either
    // place.
    EXPECT_TRUE(rank->ints[3] == 1 || rank->ints[3] == 2) << rank->ints[3];
}

// Robots take their time to enter, so two real players surely meet in one ranked room; a
// question ends the moment everybody has answered.
class GameServerSlowFillTest : public GameServerTest {
  protected:
    GamePace Pace() const override {
        GamePace p = GamePace::Fast();
        // Equal limits leave no spread in the robots' delay: the 40 ms give the second real player
        // time to enter before the room fills.
        p.robotJoinMin = p.robotJoinMax = std::chrono::milliseconds(40);
        p.afterAll = std::chrono::milliseconds(0);  // a question ends the moment all have answered
        return p;
    }
};

TEST_F(GameServerSlowFillTest, QuestionWaitsForWhoIsStillThinkingWhenAnotherLeaves) {
    LogIn();
    RawGamePeer other(server.port());
    other.Call("playerServer.login", {7001});
    other.Call("roomServer.matchingRoom", {7001, 5});
    // Ensures 7001 is in the room before we ask for a match, so it must be first in the list we
    // get. Both matching calls pass the same second value.
    ASSERT_TRUE(other.Expect("GameCallback.playersInRoom"));
    client->Service("roomServer.matchingRoom", {kUid, 5});
    // No answering hook is set in this test, so the question stays open on our side until we
    // answer it below.
    auto question = recorder->WaitCall("question");
    ASSERT_TRUE(question);
    const std::int32_t qid = question->ints[0];
    auto roomList = recorder->Calls("playersInRoom").back().room;
    ASSERT_EQ(roomList.Players[0].Id, 7001) << "not in the same room";

    // The other player answers and leaves; the robots answer; we are still thinking.
    other.Call("roomServer.finisheQuestion", {7001, qid, true});
    other.Call("roomServer.exitRoom", {7001});
    // Waits until everyone but us has been ranked, including the player who answered and left.
    ASSERT_TRUE(WaitFor(
        [&] { return recorder->Count("playerRank") == static_cast<int>(GameServer::kRankedRoomSize) - 1; }));
    // The point where a plain count would go wrong: in a room of four, three answers are in and
    // three players remain, yet one of those three, us, has not answered. The status query gives
    // the server time to handle the leaving before our answer is sent.
    client->Service("playerServer.queryPlayerStatus", {kUid, ToRpcValue(std::vector<std::int32_t>{7001})});
    ASSERT_TRUE(recorder->WaitCall("friendStatus"));  // read after the leaving
    client->Service("roomServer.finisheQuestion", {kUid, qid, true});
    auto ours = recorder->WaitCall("playerRank", [](const GameCall& c) { return c.ints[0] == kUid; });
    ASSERT_TRUE(ours);
    // Our answer was right, so 1 here means it was taken while the question was open.
    EXPECT_EQ(ours->ints[2], 1) << "the question ended before our answer";
    ASSERT_TRUE(recorder->WaitCall("questionEnd"));
}
