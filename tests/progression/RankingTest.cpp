/*
 * Drives the ranking screen through its controller. The list tests put a generated score list into
 * the local player's record, push the update event, pump frames and read texts and row visibility
 * back from the view. The profile screen is replaced by a FakeView that records each opening, so a
 * tap on an entry is judged by the Player pointer handed over. Tests that check lookups start a
 * stub player service first and inspect the requests it recorded.
 */
#include "progression/ProgressionTestEnv.h"
#include "screens/progression/ProgressionUi.h"
#include "screens/progression/UIRankingViewController.h"

namespace {

// Scores fall by 50 per place, so the list is already in ranking order, and place n has id 99 + n:
// Ranking(3) gives P1 to P3 with ids 100 to 102 and scores 1000, 950 and 900.
RankListReceiveInfo Ranking(int players) {
    RankListReceiveInfo info;
    for (int i = 0; i < players; ++i) {
        RankReceiveData r;
        r.id = 100 + i;
        r.name = "P" + std::to_string(i + 1);
        r.scores = 1000 - i * 50;
        r.icon = "icon" + std::to_string(i % 3 + 1);
        info.scoreRank.push_back(r);
    }
    return info;
}

class RankingTest : public ScreenControllerTest<UIRankingViewController> {
  protected:
    void SetUp() override {
        ScreenControllerTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the views are used.
        if (HasFatalFailure()) return;
        ViewManager::Ins().Register(ViewDef::PlayerInfo, &profile);
        ViewManager::Ins().open(ViewDef::Ranking);
    }
    void Show(int players) {
        // The list goes in before the event, so that a handler run by Pump finds the new one.
        Self().rankList = Ranking(players);
        EventMgrHelper::Ins().PushEvent(EventDef::UpdateRank);
        Pump();
    }
    // The view keeps surplus rows hidden, so rankings.size() is no measure of what is shown; the
    // returned pointers still belong to the view.
    std::vector<RankingItem*> VisibleRows() {
        std::vector<RankingItem*> out;
        for (auto& r : view->rankings)
            if (Visible(r->entity)) out.push_back(r.get());
        return out;
    }
    // Null when parameter 0 is not a Player pointer; at() throws if there was no opening number i.
    Player* OpenedPlayer(std::size_t i) {
        auto* p = ViewParam<Player*>(profile.opened.at(i), 0);
        return p ? *p : nullptr;
    }

    FakeView profile;
};

TEST_F(RankingTest, TwoPlayersFillFirstAndSecondPlaceOnly) {
    Self().fraction = 120;
    // The local player is not in the generated list, so the own line has to come from these two
    // fields.
    Self().currentRanking = 42;
    Show(2);
    EXPECT_EQ(TextOf(view->txt_kemp_name), "P1");
    EXPECT_EQ(TextOf(view->txt_kemp_score), "1000");
    EXPECT_EQ(TextOf(view->txt_runner_up_name), "P2");
    EXPECT_EQ(TextOf(view->txt_runner_up_score), "950");
    EXPECT_EQ(TextOf(view->txt_third_name), "");
    EXPECT_TRUE(VisibleRows().empty());
    EXPECT_EQ(TextOf(view->txt_self_name), "Me");
    EXPECT_EQ(TextOf(view->txt_self_score), "120");
    EXPECT_EQ(TextOf(view->txt_level_self), "42");
    EXPECT_EQ(TextOf(view->txt_title), StrUtils::GetStr(4));
}

TEST_F(RankingTest, TenPlayersListPlacesFourToTenInOrder) {
    Show(10);
    EXPECT_EQ(TextOf(view->txt_third_name), "P3");
    auto rows = VisibleRows();
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(TextOf(rows[i]->txt_level_text), std::to_string(i + 4));
        EXPECT_EQ(TextOf(rows[i]->txt_player_name), "P" + std::to_string(i + 4));
        EXPECT_FALSE(Visible(rows[i]->img_level_icon));
        EXPECT_FALSE(Visible(rows[i]->img_level_icon1));
        EXPECT_FALSE(Visible(rows[i]->img_level_icon2));
        if (i > 0) {
            // Y grows upwards: each row must lie more than 150 units below the one before.
            EXPECT_LT(rows[i]->entity->localPosition.y, rows[i - 1]->entity->localPosition.y - 150);
        }
    }
    // A shorter ranking reuses the rows and hides the rest.
    Show(5);
    EXPECT_EQ(VisibleRows().size(), 2u);
    EXPECT_EQ(view->rankings.size(), 7u);
}

TEST_F(RankingTest, TappingTheOwnEntryOpensTheLocalProfileWithoutARequest) {
    Serve([](const StubService::Request&) { return R"({"code":-1})"; });
    // Id 101 is index 1 of the generated list.
    Self().uid = 101;  // second place
    Show(3);
    ASSERT_TRUE(Click(view->img_runner_up_icon));
    ASSERT_EQ(profile.opened.size(), 1u);
    EXPECT_EQ(OpenedPlayer(0), &Self());
    // The ranking makes way, and the profile's back button is told to bring it back.
    EXPECT_EQ(*ViewParam<int>(profile.opened[0], 1), ProgressionUi::kProfileBackToRanking);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Ranking));
    Pump();
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(RankingTest, AnotherPlayerIsFetchedOnceAndReusedAfterwards) {
    Serve([](const StubService::Request& r) -> std::string {
        if (r.path == "/player/get/105")
            return R"({"code":0,"msg":"","data":{"id":105,"name":"P6","scores":750}})";
        return R"({"code":-1})";
    });
    Show(10);
    auto rows = VisibleRows();
    ASSERT_GE(rows.size(), 3u);
    // Rows begin at place 4, so row 2 is place 6 with id 105, the one id the stub knows.
    ASSERT_TRUE(Click(rows[2]->img_player_icon));  // place 6
    ASSERT_TRUE(PumpUntil([&] { return !profile.opened.empty(); }));
    Player* first = OpenedPlayer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Uid(), 105);
    EXPECT_EQ(first->Name(), "P6");
    EXPECT_FALSE(first->IsSelf());

    ViewManager::Ins().open(ViewDef::Ranking);  // back from the profile
    // No waiting this time: a cached record must open within the click itself.
    ASSERT_TRUE(Click(rows[2]->img_player_icon));
    ASSERT_EQ(profile.opened.size(), 2u) << "the cached record opens at once";
    EXPECT_EQ(OpenedPlayer(1), first);
    EXPECT_EQ(service->To("/player/get/").size(), 1u);
}

TEST_F(RankingTest, AFailedFetchOpensNothing) {
    Serve([](const StubService::Request&) { return R"({"code":-1,"msg":"no such player"})"; });
    Show(4);
    // The index is zero-based, so 3 is the fourth and last entry, id 103.
    view->OnOpenInfo(3);
    view->OnOpenInfo(9);  // beyond the list
    ASSERT_TRUE(WaitFor([&] { return !service->To("/player/get/103").empty(); }));
    Pump();
    Pump();
    EXPECT_TRUE(profile.opened.empty());
    EXPECT_EQ(service->Requests().size(), 1u);
}

TEST_F(RankingTest, BackReturnsToTheMainMenu) {
    ASSERT_TRUE(Click(view->btn_back));
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Ranking));
    EXPECT_TRUE(StandIn(ViewDef::Main).shown);
    ASSERT_FALSE(StandIn(ViewDef::TopInfo).opened.empty());
    EXPECT_EQ(*ViewParam<TopType>(StandIn(ViewDef::TopInfo).opened.back(), 0), TopType::up);
}

}  // namespace
