// The main menu: every entry opens its screen with its sound, sends and analytics; the friends'
// room only from the menus; the daily-tasks red dot.
#include <gtest/gtest.h>

#include <map>

#include "ShellTestEnv.h"
#include "analytics/KochavaConst.h"
#include "app/EventHandler.h"
#include "app/LogicEvent.h"
#include "config/StrUtils.h"
#include "game/PkServerConst.h"
#include "screens/shell/UIMainViewController.h"
#include "support/LogCapture.h"

namespace {

// Shows the real main menu with fake views standing in for the screens it opens, so a test can see
// which screen was asked for and with what parameters. Calls to the game server and analytics
// events are recorded and checked for each click.
class MainMenuTest : public ShellScreenTest<UIMainViewController> {
  protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on with a half-built environment.
        if (HasFatalFailure()) return;
        // The manager is given pointers into the map. Adding entries to a std::map does not move
        // the existing ones, so the earlier pointers stay valid.
        for (ViewDef id : {ViewDef::RinkRoom, ViewDef::PropBuy, ViewDef::Ranking, ViewDef::Task,
                           ViewDef::Friends, ViewDef::Setting})
            ViewManager::Ins().Register(id, &screens[id]);
        // A recognisable player id, which the sent calls must carry as their first argument.
        Me().uid = 4242;
        ViewManager::Ins().open(ViewDef::Main);
    }
    static int Uid(const SentCall& c) { return FromRpcValue<std::int32_t>(c.args.at(0)); }

    std::map<ViewDef, FakeView> screens;
};

TEST_F(MainMenuTest, EachEntryOpensItsScreen) {
    const struct {
        const char* button;
        ViewDef opens;
        // Tasks and settings open over the menu, which stays shown. The other four screens replace
        // it.
        bool mainStays;
        const char* event;
        const char* sends;  // null: nothing goes to the game server
    } cases[] = {
        {"btn_play", ViewDef::RinkRoom, false, KochavaConst::matchroom, PkServerConst::exitRoom},
        {"btn_prop", ViewDef::PropBuy, false, KochavaConst::OpenProp, nullptr},
        {"btn_ranking", ViewDef::Ranking, false, KochavaConst::OpenRank, nullptr},
        {"btn_dailytask", ViewDef::Task, true, KochavaConst::OpenTask, nullptr},
        {"btn_friends", ViewDef::Friends, false, KochavaConst::OpenFeiendsList, nullptr},
        {"btn_settings", ViewDef::Setting, true, KochavaConst::OpenSetting, nullptr},
    };
    for (const auto& c : cases) {
        // The case before may have replaced the menu, so it is opened again before each click.
        ViewManager::Ins().open(ViewDef::Main);
        // Starts the analytics record over for each case, since exactly one event is expected
        // after the click.
        AnalyticsSdk::Ins().Init("shell-test", dir.string());
        sent.clear();
        const int clicks = Plays("audiobtn");
        ASSERT_TRUE(Click(v->FindChild(c.button))) << c.button;
        EXPECT_TRUE(screens[c.opens].shown) << c.button;
        EXPECT_TRUE(screens[c.opens].params.empty()) << c.button;
        EXPECT_EQ(ViewManager::Ins().isShow(ViewDef::Main), c.mainStays) << c.button;
        EXPECT_EQ(Analytics(), std::vector<std::string>{c.event}) << c.button;
        EXPECT_EQ(Plays("audiobtn"), clicks + 1) << c.button;
        if (c.sends) {
            ASSERT_EQ(sent.size(), 1u) << c.button;
            EXPECT_EQ(sent[0].method, c.sends);
            EXPECT_EQ(Uid(sent[0]), 4242);
        } else {
            EXPECT_TRUE(sent.empty()) << c.button;
        }
        // The fake screen is closed again so that it does not stay up under the next case.
        ViewManager::Ins().close(c.opens);
    }
}

TEST_F(MainMenuTest, MoreRaisesComingSoonWithoutAClick) {
    std::vector<std::string> floated;
    EventHandler listener;
    // Listens on the bus for the text that would float, so the floating view itself is not needed
    // here.
    listener.Handler = [&](EventDef, LogicEvent* le) { floated.push_back(le->StrParam0); };
    listener.RegisterEvent(EventDef::floating);
    const int clicks = Plays("audiobtn");
    ASSERT_TRUE(Click(v->btn_more));
    // The click only queues the event; the listener hears it when the frame runs.
    Frame();
    EXPECT_EQ(floated, std::vector<std::string>{StrUtils::GetStr(40)});
    // Unlike the other menu entries, this one plays no click sound, so the count must not move.
    EXPECT_EQ(Plays("audiobtn"), clicks);
    EXPECT_EQ(Analytics(), std::vector<std::string>{KochavaConst::OpenMore});
    EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::Main));
}

TEST_F(MainMenuTest, FriendsRoomIsCreatedOnlyFromTheMenus) {
    const struct {
        PlayerState state;
        bool creates;
    } cases[] = {{PlayerState::idle, true},           {PlayerState::randommatch, false},
                 {PlayerState::mathBattle, false},    {PlayerState::friendsMatch, false},
                 {PlayerState::friendsBattle, false}, {PlayerState::Settlement, false}};
    for (const auto& c : cases) {
        // A new capture for each state keeps the warnings apart, so exactly one can be expected.
        LogCapture log;
        sent.clear();
        AnalyticsSdk::Ins().Init("shell-test", dir.string());
        Me().currentState = c.state;
        // The button works and its analytics event is recorded in every state. Only the request to
        // create a room depends on the player being idle; otherwise a warning is logged and
        // nothing is sent.
        ASSERT_TRUE(Click(v->btn_friends_play));
        const char* name = PlayerStateName(c.state);
        EXPECT_EQ(Analytics(), std::vector<std::string>{KochavaConst::FriendMatching}) << name;
        EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::Main)) << name;
        if (c.creates) {
            ASSERT_EQ(sent.size(), 1u) << name;
            EXPECT_EQ(sent[0].method, PkServerConst::createRoom);
            EXPECT_EQ(Uid(sent[0]), 4242);
            EXPECT_FALSE(log.Has("player state not idle!"));
        } else {
            EXPECT_TRUE(sent.empty()) << name;
            EXPECT_EQ(log.Count("player state not idle!"), 1) << name;
        }
    }
}

TEST_F(MainMenuTest, RedDotShowsWhileADoneTaskAwaitsItsReward) {
    auto task = [](int id, int progress, bool claimed) {
        MissionListReceiveInfo m;
        m.mission.id = id;
        m.progress = progress;
        m.gainreward = claimed;
        return m;
    };
    // Task 1 has target 1, task 2 target 3 (the packaged table).
    const struct {
        const char* what;
        // Optional, because a list that has not arrived yet differs from one that arrived empty.
        // Neither may show the dot.
        std::optional<std::vector<MissionListReceiveInfo>> list;
        // The dot needs one entry that has reached its target and is unclaimed, at any place in
        // the list. Progress 2 of task 2's target 3 is not enough, while progress 3 on task 1's
        // target 1 is.
        bool dot;
    } cases[] = {
        {"done, unclaimed", std::vector{task(1, 1, false)}, true},
        {"below target", std::vector{task(2, 2, false)}, false},
        {"done and claimed", std::vector{task(1, 1, true), task(2, 5, true)}, false},
        {"a later entry qualifies", std::vector{task(2, 1, false), task(1, 3, false)}, true},
        {"unknown task", std::vector{task(999, 9, false)}, false},
        {"empty list", std::vector<MissionListReceiveInfo>{}, false},
        {"no list yet", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The dot is first set to the opposite of what is expected, so a case passes only if the
        // update event really changed it.
        v->ShowRed(!c.dot);
        Me().missionList = c.list;
        EventMgrHelper::Ins().PushEvent(EventDef::UpdateMission);
        // The event is delivered during the frame, so the dot can only be checked afterwards.
        Frame();
        EXPECT_EQ(v->img_reddot->activeSelf(), c.dot) << c.what;
    }
}

}  // namespace
