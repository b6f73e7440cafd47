#include "progression/ProgressionTestEnv.h"
#include "screens/progression/ProgressionUi.h"
#include "screens/progression/UIPlayerInfoViewController.h"

namespace {

class PlayerInfoTest : public ScreenControllerTest<UIPlayerInfoViewController> {
  protected:
    void SetUp() override {
        ScreenControllerTest::SetUp();
        if (HasFatalFailure()) return;
        ViewManager::Ins().Register(ViewDef::Friends, &friends);
        ViewManager::Ins().Register(ViewDef::Ranking, &ranking);
    }
    // Passes a plain pointer, so the player stays owned by the caller. The screen takes a shared
    // pointer as well, which the back-button test uses.
    void Open(Player* p, int showType) { ViewManager::Ins().open(ViewDef::PlayerInfo, {p, showType}); }
    // Searches by the type in the table row, so the tests do not depend on the order of the rows.
    // Throwing ends the test with a message that names the missing type.
    PowerItem& PowerOfType(int type) {
        for (auto& p : view->powers)
            if (p->config.type == type) return *p;
        throw std::runtime_error("no ability of type " + std::to_string(type));
    }
    std::string ImageColor(Node* n) { return n->Get<Image>()->color.ToHex(); }
    // Collects from all prompt openings since the test began, so a repeated announcement makes the
    // list longer. Openings whose second parameter is not a MedalTips are passed over.
    std::vector<std::string> AnnouncedMedals() {
        std::vector<std::string> names;
        for (const ViewParams& p : StandIn(ViewDef::CommonPrompt).opened)
            if (const MedalTips* m = ViewParam<MedalTips>(p, 1)) names.push_back(m->name);
        return names;
    }

    FakeView friends;
    FakeView ranking;
};

TEST_F(PlayerInfoTest, OneEntryPerTableRowLaidOutWithoutOverlap) {
    ASSERT_EQ(view->medals.size(), AchievementConfig::configDic.size());
    ASSERT_EQ(view->ados.size(), RankingConfig::configDic.size());
    ASSERT_EQ(view->powers.size(), AbilityConfig::configDic.size());
    const Node* a = view->medals[0]->entity;
    const Node* b = view->medals[1]->entity;
    const Node* d = view->medals[3]->entity;  // second line of three
    // Entries 0 and 1 share a line, so they must be at least one width apart; entries 0 and 3 are
    // on successive lines and must be at least one height apart.
    EXPECT_GE(std::abs(a->localPosition.x - b->localPosition.x), a->size.x);
    EXPECT_GE(a->localPosition.y - d->localPosition.y, a->size.y);
    EXPECT_EQ(TextOf(view->medals[0]->txt_medal), StrUtils::GetStr(141));
    EXPECT_EQ(TextOf(view->ados[1]->txt_medal), StrUtils::GetStr(102));
    EXPECT_EQ(TextOf(view->txt_power_low), StrUtils::GetStr(10));
    EXPECT_EQ(TextOf(Find(view->btn_miaoshu_back, "txt_miaoshu_back_label")), StrUtils::GetStr(420));
}

TEST_F(PlayerInfoTest, RatesRoundUpToTheNextWholePercent) {
    const struct {
        int reply, questions;
        // 2 of 3 is 66.7 and shows 67%, 1 of 3 is 33.3 and shows 34%, while 29 of 100 is already
        // whole and must not become 30%. With no questions at all the rate is 0%.
        const char* shown;
    } cases[] = {{0, 0, "0%"}, {2, 3, "67%"}, {1, 3, "34%"}, {3, 3, "100%"}, {29, 100, "29%"}};
    for (const auto& c : cases) {
        Player p(false);
        p.totalReply = c.reply;
        p.totalQuestions = c.questions;
        Open(&p, 1);
        PowerItem& rate = PowerOfType(3);
        EXPECT_EQ(TextOf(rate.txt_count_1), c.shown) << c.reply << "/" << c.questions;
        EXPECT_TRUE(rate.sli_Slider1->activeSelf());
        EXPECT_FALSE(rate.txt_count_5->activeSelf());
        // Slider and fill take the exact fraction, not the rounded text: for 2 of 3 they hold
        // about 0.667 while the text says 67%.
        const float want = c.questions ? static_cast<float>(c.reply) / static_cast<float>(c.questions) : 0.0f;
        EXPECT_FLOAT_EQ(rate.sli_Slider1->Get<Slider>()->value(), want);
        EXPECT_FLOAT_EQ(Find(rate.sli_Slider1, "img_rate_fill")->Get<Image>()->fillAmount, want);
        // The player lives for one pass of the loop only, so the profile is closed before it goes.
        ViewManager::Ins().close(ViewDef::PlayerInfo);
    }
}

TEST_F(PlayerInfoTest, AbilitiesShowTheShownPlayersStatistics) {
    Player p(false);
    p.fight_count = 12;
    p.vectory_count = 0;
    p.totalQuestions = 40;
    p.currentRanking = 3;
    p.fraction = 350;
    p.rankLevel = 3;
    p.streak = 2;
    p.name = "Rival";
    Open(&p, 1);
    EXPECT_EQ(TextOf(PowerOfType(1).txt_count_5), "12");
    EXPECT_EQ(TextOf(PowerOfType(2).txt_count_5), "40");
    // Type 4 is a rate like type 3 and uses the percentage text txt_count_1; the other types
    // checked here use txt_count_5.
    EXPECT_EQ(TextOf(PowerOfType(4).txt_count_1), "0%");
    EXPECT_EQ(TextOf(PowerOfType(5).txt_count_5), "3");
    EXPECT_EQ(TextOf(PowerOfType(6).txt_count_5), "350");
    // Type 7 shows a text from the table instead of a number; for rank level 3 that is text 103.
    EXPECT_EQ(TextOf(PowerOfType(7).txt_count_5), StrUtils::GetStr(103));
    EXPECT_EQ(TextOf(PowerOfType(8).txt_count_5), "2");
    EXPECT_EQ(TextOf(view->txt_name), "Rival");
}

TEST_F(PlayerInfoTest, MedalRulesByType) {
    // Fills in only the two fields that the rule needs, so the cases do not depend on the packaged
    // table.
    auto row = [](int type, int target) {
        AchievementConfigItem r;
        r.type = type;
        r.target = target;
        return r;
    };
    Player p(false);
    p.fight_count = 10;
    p.totalGold = 999;
    p.topStreak = 5;
    // Targets are inclusive: 10 fights meet 10 but not 11, and 999 gold misses 1000. Types 4 and 5
    // compare a best place, where smaller is better: 1 earns the medal, 2 does not, and 0 does not
    // either although it is below the target. Type 5 looks at the gold place alone, so 1 in the
    // other ranking does not help. An unknown type such as 9 keeps its previous state.
    const struct {
        int type, target, highestRanking, highestGold;
        bool previous, earned;
    } cases[] = {
        {1, 10, 0, 0, false, true}, {1, 11, 0, 0, false, false}, {2, 1000, 0, 0, false, false},
        {3, 5, 0, 0, false, true},  {4, 1, 1, 0, false, true},   {4, 1, 2, 0, false, false},
        {4, 1, 0, 0, false, false}, {5, 1, 0, 1, false, true},   {5, 1, 1, 3, false, false},
        {9, 1, 1, 1, true, true},   {9, 1, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        p.highestRanking = c.highestRanking;
        p.highestGoldRanking = c.highestGold;
        EXPECT_EQ(MedalEarned(row(c.type, c.target), p, c.previous), c.earned)
            << "type " << c.type << " target " << c.target << " best " << c.highestRanking;
    }
}

TEST_F(PlayerInfoTest, EarnedMedalsAreLitForThePlayerShown) {
    Player p(false);
    p.fight_count = 60;  // medals 1 (10) and 6 (50), not 7 (200)
    p.highestRanking = 2;
    Open(&p, 1);
    // White marks an earned medal and #333333 one that is still missing.
    EXPECT_EQ(ImageColor(view->medals[0]->btn_Image), "#FFFFFF");
    EXPECT_EQ(ImageColor(view->medals[5]->btn_Image), "#FFFFFF");
    EXPECT_EQ(ImageColor(view->medals[6]->btn_Image), "#333333");
    EXPECT_EQ(ImageColor(view->medals[3]->btn_Image), "#333333");  // type 4 needs best place 1
    // With show type 1 the profile starts on the medal tab, whose button is shown in its selected
    // form.
    EXPECT_TRUE(Visible(view->trs_Scroll_medal));
    EXPECT_FALSE(Visible(view->trs_power_content));
    EXPECT_TRUE(Visible(view->btn_medal_hei));
    EXPECT_FALSE(Visible(view->btn_medal_low));
}

TEST_F(PlayerInfoTest, ANewlyEarnedMedalIsAnnouncedOnce) {
    // Five fights are below the 10 that medal 1 asks for, so the first update finds nothing held
    // and announces nothing.
    Self().fight_count = 5;
    Self().topStreak = 0;
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateAbility);
    Pump();
    EXPECT_TRUE(AnnouncedMedals().empty());

    Self().fight_count = 55;  // medals 1 and 6
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateAchievement);
    Pump();
    EXPECT_EQ(AnnouncedMedals(), (std::vector<std::string>{StrUtils::GetStr(141), StrUtils::GetStr(146)}));
    const MedalTips* tips = ViewParam<MedalTips>(StandIn(ViewDef::CommonPrompt).opened[0], 1);
    EXPECT_EQ(tips->icon, "medal1");
    EXPECT_EQ(*ViewParam<TipsType>(StandIn(ViewDef::CommonPrompt).opened[0], 0), TipsType::Medal);

    // The same event with unchanged statistics; the total has to stay at 2.
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateAchievement);
    Pump();
    EXPECT_EQ(AnnouncedMedals().size(), 2u);
}

TEST_F(PlayerInfoTest, AnotherPlayersProfileChangesNoAnnouncement) {
    Self().fight_count = 55;  // medals 1 and 6, held since login: not announced
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateAbility);
    Pump();
    // With this player on display medals 1 and 6 are not lit. Were the display used as the record
    // of what is held, the next update would announce them again.
    Player novice(false);  // has neither
    Open(&novice, 1);
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateAchievement);
    Pump();
    EXPECT_TRUE(AnnouncedMedals().empty());

    Player veteran(false);
    veteran.fight_count = 250;  // has medal 7, which the local player earns only now
    Open(&veteran, 1);
    // 210 passes the 200 of medal 7. It must be announced although the veteran on display already
    // has it, and medals 1 and 6 must not come along.
    Self().fight_count = 210;
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateAchievement);
    Pump();
    EXPECT_EQ(AnnouncedMedals(), std::vector<std::string>{StrUtils::GetStr(147)});
}

TEST_F(PlayerInfoTest, TabsPanelsAndBackFollowWhereTheProfileWasOpenedFrom) {
    Open(&Self(), 0);
    ASSERT_TRUE(Click(view->btn_power_low));
    EXPECT_TRUE(Visible(view->trs_power_content));
    EXPECT_FALSE(Visible(view->trs_Scroll_medal));
    ASSERT_TRUE(Click(view->btn_adornment_low));
    ASSERT_TRUE(Click(view->ados[2]->btn_medal));
    EXPECT_TRUE(Visible(view->trs_miaoshu));
    EXPECT_EQ(TextOf(view->txt_miaoshu_name), StrUtils::GetStr(103));
    EXPECT_EQ(TextOf(view->txt_miaoshu), StrUtils::GetStr(113));
    ASSERT_TRUE(Click(view->btn_bg_back_miaoshu));
    EXPECT_FALSE(Visible(view->trs_miaoshu));

    ASSERT_TRUE(Click(view->btn_back));
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::PlayerInfo));
    EXPECT_TRUE(StandIn(ViewDef::Main).shown);
    EXPECT_FALSE(friends.shown);

    // Cleared because the first back press set it; otherwise the check after the second press
    // could not tell whether the main screen was opened again.
    StandIn(ViewDef::Main).shown = false;
    auto rival = std::make_shared<Player>(false);
    ViewManager::Ins().open(ViewDef::PlayerInfo, {rival, 1});
    ASSERT_TRUE(ViewManager::Ins().isShow(ViewDef::PlayerInfo));
    ASSERT_TRUE(Click(view->btn_back));
    EXPECT_TRUE(friends.shown);
    EXPECT_FALSE(StandIn(ViewDef::Main).shown);

    // Opened from the ranking: back brings the ranking, and nothing else, back.
    ViewManager::Ins().close(ViewDef::Friends);
    ViewManager::Ins().open(ViewDef::PlayerInfo, {rival, ProgressionUi::kProfileBackToRanking});
    ASSERT_TRUE(Click(view->btn_back));
    EXPECT_TRUE(ranking.shown);
    // The friends screen was closed just before, so this flag would be set only if the last back
    // press had opened it again.
    EXPECT_FALSE(friends.shown);
    EXPECT_FALSE(StandIn(ViewDef::Main).shown);
}

TEST_F(PlayerInfoTest, AParameterListWithoutAPlayerAndAnIntIsRefused) {
    // In turn: nothing at all, a string in place of the player, a player without the int, and a
    // string in place of the int.
    const ViewParams bad[] = {{}, {std::string("Me"), 0}, {&Self()}, {&Self(), std::string("0")}};
    for (const ViewParams& params : bad) {
        ViewManager::Ins().open(ViewDef::PlayerInfo, params);
        EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::PlayerInfo)) << params.size();
        // The view must agree with the manager: a refused opening leaves neither of them in the
        // shown state.
        EXPECT_FALSE(view->isShow()) << params.size();
    }
}

}  // namespace
