// The top bar: display modes, the refresh from the local player, the strength count-down and
// its buttons.
#include <gtest/gtest.h>

#include "ShellTestEnv.h"
#include "analytics/KochavaConst.h"
#include "app/EventHandler.h"
#include "app/LogicEvent.h"
#include "config/StrUtils.h"
#include "screens/shell/UITopInfoViewController.h"
#include "support/LogCapture.h"
#include "ui/framework/TopType.h"

namespace {

class TopInfoTest : public ShellScreenTest<UITopInfoViewController> {
  protected:
    // The base set-up asserts that the view exists, but a fatal failure there returns only from
    // the base, so it is checked again here before going on.
    void SetUp() override {
        ShellScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ViewManager::Ins().Register(ViewDef::PlayerInfo, &playerInfo);
        ViewManager::Ins().Register(ViewDef::Main, &mainMenu);
    }
    // The event is only queued by the push; the frame dispatches it. Change the player before
    // calling this, and the bar is up to date on return.
    static void Refresh() {
        EventMgrHelper::Ins().PushEvent(EventDef::AttributeChange);
        Frame();
    }

    FakeView playerInfo, mainMenu;
};

TEST_F(TopInfoTest, ModesShowOnePortraitBlockOrNoneAndAlwaysTheWealth) {
    const struct {
        TopType type;
        bool up, middle;
    } cases[] = {
        {TopType::up, true, false}, {TopType::middle, false, true}, {TopType::notShow, false, false}};
    // Each mode is opened over the previous one without a close, so a mode also has to hide the
    // block the last one showed.
    for (const auto& c : cases) {
        ViewManager::Ins().open(ViewDef::TopInfo, {c.type});
        const int t = static_cast<int>(c.type);
        EXPECT_EQ(Shown(v->img_player_icon_up), c.up) << t;
        EXPECT_EQ(Shown(v->img_player_icon_middle), c.middle) << t;
        EXPECT_TRUE(Shown(v->trs_phy_power)) << t;
        EXPECT_TRUE(Shown(v->trs_gold)) << t;
        Refresh();  // the full refresh keeps the mode
        EXPECT_EQ(Shown(v->img_player_icon_up), c.up) << t;
        EXPECT_EQ(Shown(v->img_player_icon_middle), c.middle) << t;
    }
}

TEST_F(TopInfoTest, AttributeChangeShowsThePlayerAndOpeningDoesNot) {
    Player& me = Me();
    me.name = "Kim";
    me.gold = 1250;
    me.physicalstrength = 7;
    me.icon = "icon3";
    me.rankLevel = 2;
    // 75 seconds is 1 minute 15, shown below as "01:15".
    me.lifecd_time = 75;
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::up});
    // The name is set and the bar open, yet the label stays empty until the event arrives.
    EXPECT_EQ(TextOf(v->txt_player_name), "");
    Refresh();
    EXPECT_EQ(TextOf(v->txt_player_name), "Kim");
    EXPECT_EQ(TextOf(v->txt_player_name_middle), "Kim");
    EXPECT_EQ(TextOf(v->txt_gold_count), "1250");
    EXPECT_EQ(TextOf(v->txt_phy_count), "7");
    EXPECT_EQ(TextOf(v->txt_downtime), "01:15");
    EXPECT_EQ(v->btn_upicon->Get<Image>()->sprite, "Texture/Icon/icon3");
    EXPECT_EQ(v->btn_middleicon->Get<Image>()->sprite, "Texture/Icon/icon3");
    // The box sprite follows rankLevel, 2 giving box2, and both portrait blocks are filled
    // whichever is visible.
    EXPECT_EQ(v->img_up_avatarbox->Get<Image>()->sprite, "Texture/IconBox/box2");
    EXPECT_EQ(v->img_middle_avatarbox->Get<Image>()->sprite, "Texture/IconBox/box2");
}

TEST_F(TopInfoTest, CountdownShowsEachSecondThenAsksForOnePointOfStrength) {
    LogCapture log;
    Me().lifecd_time = 3;
    Refresh();
    std::vector<std::pair<std::string, float>> seen{{TextOf(v->txt_downtime), 0}};
    // A negative grantAt means that no grant was asked for yet; setting it ends the loop, and 8
    // seconds bounds the wait.
    float t = 0, grantAt = -1;
    while (t < 8 && grantAt < 0) {
        Frame(0.05f);
        t += 0.05f;
        if (log.Has("addingdata:")) grantAt = t;
        if (TextOf(v->txt_downtime) != seen.back().first) seen.push_back({TextOf(v->txt_downtime), t});
    }
    std::vector<std::string> texts;
    for (auto& s : seen) texts.push_back(s.first);
    ASSERT_EQ(texts, (std::vector<std::string>{"00:03", "00:02", "00:01", "00:00"}));
    // Times are sampled in 0.05 second steps, so a gap may be off by a step at each end; 0.11
    // covers two steps and rounding.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i].second - seen[i - 1].second, 1.0f, 0.11f);
    EXPECT_EQ(Me().LifecdTime(), 0);
    ASSERT_GT(grantAt, 0) << "no grant asked for";
    // "00:00" stays for one more second before the request, which therefore comes about 4 seconds
    // after the start.
    EXPECT_NEAR(grantAt - seen.back().second, 1.0f, 0.11f);
    EXPECT_EQ(log.Count("addingdata:"), 1);
    for (const auto& line : log.Texts())
        if (line.find("addingdata:") != std::string::npos) {
            EXPECT_NE(line.find("\"life\":1"), std::string::npos) << line;
            EXPECT_EQ(line.find("coins"), std::string::npos) << line;
        }
    // 40 frames of 0.1 make 4 seconds, time enough for a countdown still ticking to ask again.
    Frames(40);
    EXPECT_EQ(log.Count("addingdata:"), 1) << "the count-down stops after asking";
}

TEST_F(TopInfoTest, NoCountdownAtZeroSaysFull) {
    LogCapture log;
    Me().lifecd_time = 0;
    Refresh();
    EXPECT_EQ(TextOf(v->txt_downtime), "Full");
    // At zero no timer may exist at all; 3 seconds of frames then confirm that nothing is asked
    // for.
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::lifeDown), nullptr);
    Frames(30);
    EXPECT_FALSE(log.Has("addingdata:"));
}

TEST_F(TopInfoTest, ARefreshReplacesTheRunningCountdownAndItRunsWhileClosed) {
    Me().lifecd_time = 100;
    Refresh();
    Me().lifecd_time = 10;
    Refresh();
    ViewManager::Ins().close(ViewDef::TopInfo);
    // 2.5 seconds hold two ticks, taking 10 to 8; a first countdown still running could lower it
    // further.
    Frames(25);  // two ticks
    EXPECT_EQ(Me().LifecdTime(), 8) << "one count-down, from the latest value";
    EXPECT_EQ(TextOf(v->txt_downtime), "00:08");
}

TEST_F(TopInfoTest, ButtonsOpenTheProfileOrRaiseComingSoon) {
    std::vector<std::string> floated;
    EventHandler listener;
    listener.Handler = [&](EventDef, LogicEvent* le) { floated.push_back(le->StrParam0); };
    listener.RegisterEvent(EventDef::floating);
    // The main menu has to be shown first, or the check that the profile button hides it would
    // prove nothing.
    ViewManager::Ins().open(ViewDef::Main);
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::up});

    const int clicks = Plays("audiobtn");
    ASSERT_TRUE(Click(v->btn_phy_add));
    ASSERT_TRUE(Click(v->btn_gold_add));
    Frame();
    EXPECT_EQ(floated, (std::vector<std::string>(2, StrUtils::GetStr(40))));
    EXPECT_EQ(Plays("audiobtn"), clicks + 2);

    ASSERT_TRUE(Click(v->btn_upicon));
    EXPECT_TRUE(playerInfo.shown);
    ASSERT_EQ(playerInfo.params.size(), 2u);
    const auto* who = ViewParam<Player*>(playerInfo.params, 0);
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(*who, &Me());
    EXPECT_EQ(*ViewParam<int>(playerInfo.params, 1), 0);
    EXPECT_FALSE(mainMenu.shown);

    // The whole list is compared in click order, so an event sent by merely opening a view fails
    // too.
    EXPECT_EQ(Analytics(), (std::vector<std::string>{KochavaConst::AddLife, KochavaConst::AddGold,
                                                     KochavaConst::OpenPlayerInfo}));
}

}  // namespace
