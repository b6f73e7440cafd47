// The local player's calls against a fake player service: what each sends, how each answer
// fills the record and which event it raises, and that failures change nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "app/Settings.h"
#include "control/ControlRequests.h"
#include "net/PlayerTestEnv.h"
#include "net/http/FaceBookManager.h"
#include "net/http/HTTPConst.h"
#include "net/http/LoginStartupHooks.h"
#include "support/LogCapture.h"

namespace {

using json = nlohmann::json;

// Drives Player through real HTTP requests to an in-process server and pumps the event bus until
// the answers take effect. A test first stores the canned answers, then makes the call, then
// dispatches, because an answer is handed to the main thread and changes the player only during a
// dispatch. Continuations and events may arrive in a later dispatch than the change itself, which
// is why several tests dispatch once more before checking them. Failures often have no
// continuation or event to wait for, so those tests wait on a log line or an upload. Loops over
// cases replace the shared player and clear the recorders they read, so that one row cannot
// satisfy the next.
class PlayerTest : public PlayerTestBase {};

TEST_F(PlayerTest, GuestLoginFillsTheRecordBeforePostingTheContinuation) {
    service.Answer("/player/login", {Envelope(0, PlayerRecord(42, 1500, 250))});
    // Starts away from idle so that the later idle check proves the login changed the state.
    Me().currentState = PlayerState::mathBattle;
    int uidSeen = -1;
    // Reads uid inside the continuation. If it ran before the record was filled, it would store
    // the old uid 0, the wait would end because 0 is not -1, and the check for 42 would fail.
    Me().Login([&] { uidSeen = Me().uid; });
    ASSERT_TRUE(Pump([&] { return uidSeen != -1; }));

    EXPECT_EQ(uidSeen, 42);
    auto sent = service.Requests("/player/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The three fb fields are sent as empty strings, not null, and the device id is the one SetUp
    // stored in PlayerPrefs.
    EXPECT_EQ(sent[0].body, R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"dev-1"})");
    const Player& me = Me();
    EXPECT_EQ(me.gold, 1500);
    EXPECT_EQ(me.fraction, 250);
    EXPECT_EQ(me.rankLevel, 2);  // the 100 row of the ranking table
    EXPECT_EQ(me.name, "Ann");
    // Several values arrive under other names: life fills physicalstrength, answer_count 40 fills
    // totalQuestions, correct_count 30 fills totalReply, scores_rank 9 fills currentRanking and
    // coins_rank 11 fills currentGoldRanking.
    EXPECT_EQ(me.physicalstrength, 4);
    EXPECT_EQ(me.lifecd_time, 120);
    EXPECT_EQ(me.totalQuestions, 40);
    EXPECT_EQ(me.totalReply, 30);
    EXPECT_EQ(me.vectory_count, 7);
    EXPECT_EQ(me.currentRanking, 9);
    EXPECT_EQ(me.currentGoldRanking, 11);
    EXPECT_EQ(me.linkStatus, 4);
    EXPECT_EQ(me.currentState, PlayerState::idle);
    // Both were raised in the dispatch that applied the answer, before the continuation ran.
    EXPECT_EQ(events.Count(EventDef::AttributeChange), 1);
    EXPECT_EQ(events.Count(EventDef::UpdateAbility), 1);
}

TEST_F(PlayerTest, RefusedOrBrokenLoginChangesNothingAndNeverContinues) {
    const struct {
        const char* name;
        std::vector<std::string> answer;  // empty: 404, no answer at all
        // The recorder joins path and text with a space. The part after "msg:" is the service's
        // message, and it stays empty when no answer could be decoded. The last row shows that
        // code 0 alone does not make a login succeed: the record must be there too.
        const char* upload;
    } cases[] = {
        {"refused", {Envelope(-1, "", "banned")}, "/log/upload/error Login failure :dev-1  msg:banned"},
        {"no answer", {}, "/log/upload/error Login failure :dev-1  msg:"},
        {"not json", {"<html>"}, "/log/upload/error Login failure :dev-1  msg:"},
        {"success without a record", {Envelope(0, "")}, "/log/upload/error Login failure :dev-1  msg:ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "no answer" and "not json" expect the same line, so without this the second of them
        // would stop waiting at once on the earlier upload.
        uploads.clear();
        events.seen.clear();
        Me() = Player(true);
        // A state other than idle, so a failed login that reset the state would be caught.
        Me().currentState = PlayerState::friendsMatch;
        service.Answer("/player/login", c.answer);
        bool continued = false;
        Me().Login([&] { continued = true; });
        ASSERT_TRUE(Pump([&] { return Uploaded(c.upload); }));
        // A wrongly posted continuation would have run in the same dispatch as the upload.
        EventMgrHelper::Ins().Dispatch();
        EXPECT_FALSE(continued);
        EXPECT_EQ(Me().uid, 0);
        EXPECT_EQ(Me().gold, 0);
        EXPECT_EQ(Me().currentState, PlayerState::friendsMatch);
        EXPECT_TRUE(events.seen.empty());
    }
}

TEST_F(PlayerTest, EachQueryReplacesItsListRaisesItsEventAndContinues) {
    const struct {
        const char* name;
        const char* path;
        std::string data;
        // A pointer to member lets one loop drive all the queries, since they share the same
        // signature.
        void (Player::*call)(Player::Action);
        // Empty for the queries that raise no event; the loop then requires that none was seen.
        std::optional<EventDef> event;
        std::function<void(const Player&)> check;
    } cases[] = {
        {"friends", "/player/friends/get/42",
         "[" + PlayerRecord(8, 10, 0, "Bo") + "," + PlayerRecord(9, 20, 0, "Cy") + "]",
         &Player::InquireFriends, EventDef::UpdateFriends,
         [](const Player& p) {
             // A failed ASSERT inside a lambda leaves only the lambda. It still protects the
             // dereferences below it, but the loop goes on.
             ASSERT_TRUE(p.friendsList);
             ASSERT_EQ(p.friendsList->size(), 2u);
             EXPECT_EQ((*p.friendsList)[1].name, "Cy");
         }},
        {"props", "/player/prop/get/42",
         R"([{"id":1,"playerId":42,"prop":{"id":3,"spend":50},"propCount":2}])", &Player::InquireProps,
         EventDef::UpdateProp,
         [](const Player& p) {
             // The count is found by the item's id, 3, and not by the entry's own id, 1. An item
             // that is not in the list counts as 0.
             EXPECT_EQ(p.GetPropCount(3), 2);
             EXPECT_EQ(p.GetPropCount(4), 0);
         }},
        {"ranks", "/player/rank/scores/42",
         R"({"scoreOrder":1,"scoreRank":[{"id":5,"name":"Top","scores":900}]})", &Player::InquireRanks,
         EventDef::UpdateRank,
         [](const Player& p) {
             ASSERT_TRUE(p.rankList);
             ASSERT_EQ(p.rankList->scoreRank.size(), 1u);
             EXPECT_EQ(p.rankList->scoreRank[0].scores, 900);
         }},
        {"achievements", "/player/achievement/get/42",
         R"([{"achievement":{"id":2,"target":10},"id":1,"playerId":42}])", &Player::InquireAchievement,
         std::nullopt,
         [](const Player& p) {
             ASSERT_TRUE(p.achievementList);
             EXPECT_EQ((*p.achievementList)[0].achievement.target, 10);
         }},
        {"abilities", "/player/ability/get/42", R"([{"bewrite":3,"id":1,"name":70,"showtype":1,"type":2}])",
         &Player::InquireAbility, std::nullopt,
         [](const Player& p) {
             ASSERT_TRUE(p.abilityList);
             EXPECT_EQ((*p.abilityList)[0].name, 70);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.seen.clear();
        Me() = Player(true);
        // The uid becomes the last part of the path. With the fresh player's 0 the request would
        // miss the canned answer, get a 404 and never continue.
        Me().uid = 42;
        service.Answer(c.path, {Envelope(0, c.data)});
        bool continued = false;
        (Me().*c.call)([&] { continued = true; });
        ASSERT_TRUE(Pump([&] { return continued; }));
        c.check(Me());
        // The event was pushed while the answer was applied: it arrives at the next dispatch.
        EventMgrHelper::Ins().Dispatch();
        // Comparing the whole vector also rejects a duplicate or an extra event, which a count of
        // the expected one would miss.
        if (c.event)
            EXPECT_EQ(events.seen, std::vector<EventDef>{*c.event});
        else
            EXPECT_TRUE(events.seen.empty());
    }
}

TEST_F(PlayerTest, RefusedQueryLeavesTheListAbsentAndUploadsTheReason) {
    const struct {
        const char* name;
        const char* path;
        void (Player::*call)(Player::Action);
        const char* upload;  // null: the failure is only logged
    } cases[] = {
        {"mission", "/player/mission/get/42", &Player::InquireMission, "InquireMission :42  msg:nope"},
        {"friends", "/player/friends/get/42", &Player::InquireFriends, "InquireFriends :42  msg:nope"},
        {"props", "/player/prop/get/42", &Player::InquireProps, "InquireProps :42  msg:nope"},
        {"ranks", "/player/rank/scores/42", &Player::InquireRanks, "InquireRanks :42  msg:nope"},
        {"achievements", "/player/achievement/get/42", &Player::InquireAchievement, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row, because every row waits for the same text to be logged
        // exactly once.
        LogCapture log;
        events.seen.clear();
        uploads.clear();
        Me() = Player(true);
        Me().uid = 42;
        service.Answer(c.path, {Envelope(-1, "", "nope")});
        bool continued = false;
        (Me().*c.call)([&] { continued = true; });
        // A refused query neither continues nor raises an event, so the log line is the sign that
        // the answer was handled.
        ASSERT_TRUE(Pump([&] { return log.Count(" failed:nope") == 1; }));
        EventMgrHelper::Ins().Dispatch();  // the upload is posted
        EXPECT_FALSE(continued);
        EXPECT_TRUE(events.seen.empty());
        // The lists are optional and a new Player has none. A refusal must leave them absent,
        // because a present but empty list means the service answered with no entries.
        EXPECT_FALSE(Me().missionList || Me().friendsList || Me().propList || Me().rankList ||
                     Me().achievementList);
        if (c.upload)
            EXPECT_TRUE(Uploaded(std::string("/log/upload/error ") + c.upload));
        else
            EXPECT_TRUE(uploads.empty());
    }
}

TEST_F(PlayerTest, InquireAsksTheFourListsInOrderWithTheUidInThePath) {
    Me().uid = 42;
    for (const char* path : {"/player/mission/get/42", "/player/friends/get/42", "/player/prop/get/42"})
        service.Answer(path, {Envelope(0, "[]")});
    // Answered apart from the other three because the rank data is an object holding a list, not a
    // list itself.
    service.Answer("/player/rank/scores/42", {Envelope(0, R"({"scoreOrder":0,"scoreRank":[]})")});
    Me().Inquire();
    ASSERT_TRUE(Pump([&] {
        return events.Count(EventDef::UpdateMission) == 1 && events.Count(EventDef::UpdateFriends) == 1 &&
               events.Count(EventDef::UpdateProp) == 1 && events.Count(EventDef::UpdateRank) == 1;
    }));
    // An empty answer still sets the list, so present and empty is the expected result here, not
    // absent.
    EXPECT_TRUE(Me().missionList && Me().missionList->empty());
    EXPECT_TRUE(Me().rankList);
}

// Builds one mission entry whose own id differs from its task id: Mission(5, 2) has id 105, task
// id 5 and progress 2. Mixing up the two ids would therefore show in a request. The entry carries
// no target or type; those come from the task table that SetUp loads.
std::string Mission(int taskId, int progress) {
    return R"({"complete":false,"id":)" + std::to_string(100 + taskId) + R"(,"mission":{"id":)" +
           std::to_string(taskId) + R"(},"playerId":42,"progress":)" + std::to_string(progress) +
           R"(,"gainreward":false})";
}

TEST_F(PlayerTest, MissionFetchSubmitsABelowTargetTypeOneTaskOnceUntilItReachesTarget) {
    Me().uid = 42;
    // Task 5: type 1, target 3; task 6: type 2; task 7: type 1 already at its target 1.
    service.Answer("/player/mission/get/42",
                   {Envelope(0, "[" + Mission(5, 2) + "," + Mission(6, 0) + "," + Mission(7, 1) + "]"),
                    Envelope(0, "[" + Mission(5, 3) + "," + Mission(6, 0) + "," + Mission(7, 1) + "]")});
    // Used once in the expected run: the first fetch shows task 5 at 2 of 3, which causes one
    // submission, and the fetch after it shows 3 of 3, which causes none.
    service.Answer("/player/mission/update", {R"({"code":0,"data":true,"msg":"ok"})"});
    Me().InquireMission();
    // The submission's success fetches again; that fetch finds task 5 at its target.
    ASSERT_TRUE(Pump([&] { return events.Count(EventDef::UpdateMission) == 2; }));
    EventMgrHelper::Ins().Dispatch();  // runs the second fetch's posted submission pass
    // Success here is the timeout: the wait gives an unwanted second request 200 ms to reach the
    // server, so each passing run spends that long.
    EXPECT_FALSE(
        WaitFor([&] { return service.Count("/player/mission/update") > 1; }, std::chrono::milliseconds(200)));
    auto sent = service.Requests("/player/mission/update");
    ASSERT_EQ(sent.size(), 1u);
    // The body names the task id 5, not the entry id 105, and sends progress 1, neither the listed
    // 2 nor the target 3.
    EXPECT_EQ(sent[0].body, R"({"playerId":42,"missionId":5,"progress":1})");
    // Entry 0 now holds the second answer's value, so the later fetch replaced the list.
    EXPECT_EQ((*Me().missionList)[0].progress, 3);
}

TEST_F(PlayerTest, TaskTheServiceDoesNotAdvanceIsNotSubmittedInALoop) {
    Me().uid = 42;
    // A single text is repeated for every fetch, so task 5 stays at 2 of its target 3 however
    // often it is submitted.
    service.Answer("/player/mission/get/42", {Envelope(0, "[" + Mission(5, 2) + "]")});
    // Code 0 is enough to trigger the second fetch even though data is false. That fetch finds the
    // same task at the same progress, and submitting it again would start an endless cycle of
    // fetch and submit.
    service.Answer("/player/mission/update", {R"({"code":0,"data":false,"msg":"ok"})"});
    Me().InquireMission();
    ASSERT_TRUE(Pump([&] { return events.Count(EventDef::UpdateMission) == 2; }));
    EventMgrHelper::Ins().Dispatch();
    EXPECT_FALSE(
        WaitFor([&] { return service.Count("/player/mission/update") > 1; }, std::chrono::milliseconds(200)));
    // One fetch from the call above and one after the accepted submission; a loop would push this
    // higher.
    EXPECT_EQ(service.Count("/player/mission/get/42"), 2u);
}

TEST_F(PlayerTest, SubmissionContinuationGetsThePrizeAndARefusalAllowsTheSameProgressAgain) {
    Me().uid = 42;
    // The list is filled by hand, without a fetch, so the one entry starts at progress 0.
    Me().missionList = std::vector<MissionListReceiveInfo>(1);
    (*Me().missionList)[0].mission.id = 6;  // type 2, target 2
    // Served in turn: the first submission is refused, the second is accepted, and the last text
    // repeats for the third.
    service.Answer("/player/mission/update",
                   {R"({"code":-1,"data":false,"msg":"later"})", R"({"code":0,"data":true,"msg":"ok"})"});
    // Task 6 is of type 2, which a fetch does not submit by itself, so these fetches add nothing
    // to the submission count checked below.
    service.Answer("/player/mission/get/42", {Envelope(0, "[" + Mission(6, 1) + "]")});
    LogCapture log;
    // The first argument selects by task type, while SendSubmitMission below takes the task id, 6.
    Me().SubmitMission(2, 1);
    ASSERT_TRUE(Pump([&] { return log.Count("SubmitMission failed:later") == 1; }));
    // Optional so that waiting can tell "no answer yet" from an answer whose data is false.
    std::optional<bool> prize;
    Me().SendSubmitMission(6, 1, [&](const MissionPrizeReceive& r) { prize = r.data; });
    ASSERT_TRUE(Pump([&] { return prize.has_value(); }));
    EXPECT_TRUE(*prize);
    Me().SubmitMission(2, 1);  // still at 0 locally: the refused submission did not count
    // Three requests: the refused one, the direct one and this repeat. Had the refused progress
    // been remembered as sent, the repeat would be held back and the count would stay at 2.
    ASSERT_TRUE(Pump([&] { return service.Count("/player/mission/update") == 3; }));
    // Both accepted submissions fetch the list again.
    ASSERT_TRUE(Pump([&] { return events.Count(EventDef::UpdateMission) == 2; }));
}

TEST_F(PlayerTest, UsingAnItemUpdatesOrAppendsItsCount) {
    Me().uid = 42;
    Me().propList = std::vector<PropReceiveInfo>(1);
    (*Me().propList)[0].prop.id = 3;
    (*Me().propList)[0].propCount = 5;
    // The propCount in the answer is the new total, not the amount used: item 3 goes from 5 to 4.
    // Item 9 is not in the list yet, so its answer adds an entry.
    service.Answer("/player/prop/use",
                   {Envelope(0, R"({"id":1,"playerId":42,"prop":{"id":3},"propCount":4})"),
                    Envelope(0, R"({"id":2,"playerId":42,"prop":{"id":9},"propCount":1})")});
    bool done = false;
    Me().UseProps(3, [&] { done = true; });
    ASSERT_TRUE(Pump([&] { return done; }));
    EXPECT_EQ(service.Requests("/player/prop/use")[0].body, R"({"playerId":42,"propId":3})");
    EXPECT_EQ(Me().GetPropCount(3), 4);
    EXPECT_EQ(Me().GetPropCount(9), 0);
    // Without this reset the next wait would end at once on the first call's result.
    done = false;
    Me().UseProps(9, [&] { done = true; });
    ASSERT_TRUE(Pump([&] { return done; }));
    EXPECT_EQ(Me().GetPropCount(9), 1);
    // Two entries, not three: item 3 was updated in place and only item 9 was appended.
    EXPECT_EQ(Me().propList->size(), 2u);
    EXPECT_EQ(events.Count(EventDef::UpdateProp), 2);
}

TEST_F(PlayerTest, AddingDataCopiesTheAnswerWhateverTheCodeButContinuesOnlyOnSuccess) {
    const struct {
        const char* name;
        std::string answer;
        bool continues;
        int gold;  // after the answer
    } cases[] = {
        {"success", Envelope(0, PlayerRecord(42, 700, 0)), true, 700},
        {"refused with a record", Envelope(-1, PlayerRecord(42, 650, 0), "low"), false, 650},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.seen.clear();
        Me() = Player(true);
        Me().uid = 42;
        service.Answer("/player/update", {c.answer});
        bool continued = false;
        // Life is 1, the four amounts are 0 and the fight result is -1, so the body keeps only
        // playerId and life, as checked after the loop.
        Me().AddingData(1, 0, 0, 0, 0, -1, [&] { continued = true; });
        // Both rows raise this event, refused or not, which makes it the one signal the loop can
        // wait for in either case.
        ASSERT_TRUE(Pump([&] { return events.Count(EventDef::UpdateAchievement) == 1; }));
        // Gives a continuation posted along with the change its turn, so that `continued` is final
        // when it is checked.
        EventMgrHelper::Ins().Dispatch();
        EXPECT_EQ(continued, c.continues);
        EXPECT_EQ(Me().gold, c.gold);
        EXPECT_EQ(events.Count(EventDef::AttributeChange), 1);
    }
    // The service keeps the requests of both rows. They make the same call, so looking at the
    // first is enough.
    auto sent = service.Requests("/player/update");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].body, R"({"playerId":42,"life":1})");
}

TEST_F(PlayerTest, AddingDataWithoutAnAnswerChangesNothingAndRaisesNothing) {
    Me().uid = 42;
    Me().gold = 30;
    LogCapture log;
    bool continued = false;
    // No answer is stored for the update path, so the service replies 404. The fight result 0 is
    // still sent, because only -1 leaves it out.
    Me().AddingData(0, -50, 0, 0, 0, 0, [&] { continued = true; });
    ASSERT_TRUE(Pump([&] { return service.Count("/player/update") == 1 && log.Count("AddingData:") == 1; }));
    // The answer is applied one dispatch after it was logged.
    EventMgrHelper::Ins().Dispatch();
    EventMgrHelper::Ins().Dispatch();
    EXPECT_EQ(service.Requests("/player/update")[0].body, R"({"playerId":42,"coins":-50,"fight_result":0})");
    EXPECT_FALSE(continued);
    // Still 30 and not -20: the spending of 50 is not applied locally ahead of the service's
    // answer.
    EXPECT_EQ(Me().gold, 30);
    EXPECT_TRUE(events.seen.empty());
}

TEST_F(PlayerTest, OtherPlayersQueryUsesTheirIdAndRaisesNoAttributeChange) {
    service.Answer("/player/get/8", {Envelope(0, PlayerRecord(8, 55, 320, "Bo"))});
    service.Answer("/player/get/9", {Envelope(-1, "", "gone")});
    // Separate instances, not the local player, so their answers must not announce a change of the
    // local player's attributes.
    Player friendOk;
    Player friendGone;
    bool ok = false;
    friendOk.InquirePlayerInfoByID(8, [&] { ok = true; });
    LogCapture log;
    friendGone.InquirePlayerInfoByID(9);
    ASSERT_TRUE(Pump([&] { return ok && log.Count("InquirePlayerInfo failed:gone") == 1; }));
    EXPECT_EQ(friendOk.name, "Bo");
    // A score of 320 passes the row that starts at 300, which is level 3.
    EXPECT_EQ(friendOk.rankLevel, 3);
    // The uid is the requested id even though the service refused, so it cannot come from the
    // answer.
    EXPECT_EQ(friendGone.uid, 9);
    EXPECT_EQ(friendGone.gold, 0);
    EXPECT_EQ(friendGone.fight_count, 9);
    EXPECT_EQ(events.Count(EventDef::AttributeChange), 0);
}

TEST_F(PlayerTest, AnswerForAnInstanceDestroyedMeanwhileIsDropped) {
    service.Answer("/player/get/8", {Envelope(0, PlayerRecord(8, 55, 0, "Bo"))});
    LogCapture log;
    bool ran = false;
    {
        // Nothing dispatches inside this block, so the answer cannot be applied before the
        // instance is destroyed at its end.
        auto gone = std::make_unique<Player>();
        gone->InquirePlayerInfoByID(8, [&] { ran = true; });
    }
    // The answer's hand-over to the main thread runs, finds the instance gone and does nothing.
    ASSERT_TRUE(Pump([&] { return log.Count("getinfo:") == 1 && events.callbacks == 1; }));
    // Had a continuation been posted by mistake, it would run here and set `ran`.
    EventMgrHelper::Ins().Dispatch();
    EXPECT_FALSE(ran);
}

TEST_F(PlayerTest, RankLevelIsTheLastRowReachedAndFramesItsPortrait) {
    const struct {
        int fraction;
        int want;
    } cases[] = {{0, 1}, {99, 1}, {250, 2}, {300, 3}, {5000, 3}};
    for (const auto& c : cases) {
        // A new player for each row, so a level left over from an earlier score cannot make a row
        // pass.
        Player p;
        p.SetFraction(c.fraction);
        EXPECT_EQ(p.rankLevel, c.want) << c.fraction;
    }
    Player below;
    below.rankLevel = 7;
    // Set directly, not through SetFraction, which would recompute the level itself before the
    // explicit call below.
    below.fraction = -5;  // no row qualifies: the level stays
    below.UpdateRankLevel();
    EXPECT_EQ(below.rankLevel, 7);
    // The ranking table has rows 1 to 3 only, so level 7 finds no portrait frame and gives an
    // empty name.
    EXPECT_EQ(below.GetAvatarBox(), "");
    // A score of 120 reaches the row at 100 but not the one at 300, so the level drops from 7 to 2
    // and the frame is found again.
    below.SetFraction(120);
    EXPECT_EQ(below.GetAvatarBox(), "box2");
}

TEST_F(PlayerTest, FacebookUserSetsNameIdAndGraphPortrait) {
    FBUserInfo info;
    ASSERT_TRUE(FromJson(R"({"id":"1009","name":"Dee","picture":{"data":{"url":"x","width":50}}})", info));
    Player p;
    p.UpdateData(info);
    EXPECT_EQ(p.facebookID, "1009");
    EXPECT_EQ(p.name, "Dee");
    // The portrait address is built from the id; the picture url "x" in the answer is not used.
    EXPECT_EQ(p.icon, FaceBookManager::graphApiBase + "/1009/picture?type=large");
    FBUserInfo untouched;
    // A numeric id is refused, not converted to text, and after both failed decodes the record
    // still has its empty id.
    EXPECT_FALSE(FromJson(R"({"id":1009})", untouched));
    EXPECT_FALSE(FromJson("nope", untouched));
    EXPECT_EQ(untouched.id, "");
}

TEST_F(PlayerTest, ControlChannelShowsTheLocalPlayer) {
    Settings settings;
    // Sets up the provider through which the control channel reads the local player; the "player"
    // command below depends on it.
    InstallLoginStartupHooks(StartupServices::Ins(), settings);
    Me().uid = 42;
    Me().gold = 1200;
    Me().currentState = PlayerState::friendsBattle;
    // One item with a count and one at zero, to show that an item that has run out is still
    // listed.
    Me().propList = std::vector<PropReceiveInfo>(2);
    (*Me().propList)[0].prop.id = 3;
    (*Me().propList)[0].propCount = 2;
    (*Me().propList)[1].prop.id = 4;
    (*Me().propList)[1].propCount = 0;
    json answer = ControlRequests::Handle({{"cmd", "player"}});
    // The answer is already a finished JSON value, so the provider can be removed before the
    // checks and is not left behind.
    ControlRequests::SetPlayerProvider({});
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["uid"], 42);
    EXPECT_EQ(answer["gold"], 1200);
    EXPECT_EQ(answer["currentState"], "friendsBattle");
    // Item ids become text because JSON object keys are strings.
    EXPECT_EQ(answer["props"], json({{"3", 2}, {"4", 0}}));
    // The mission list was never fetched, and the channel reports that as null, which keeps it
    // apart from a fetched list with no entries.
    EXPECT_TRUE(answer["missionCount"].is_null());
    EXPECT_EQ(answer["propCount"], 2);
}

}  // namespace
