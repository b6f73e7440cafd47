/*
 * Drives the daily task window from the local player's mission list and checks the rows it draws.
 * Most tests write a list straight into that player, push the update event and dispatch once, so
 * they need no service. The claim tests put a stub player service behind the HTTP layer, press the
 * receive button and dispatch until the answer has gone through. The window is already open when a
 * test body starts, and rows are read by position, which is also the position in the list.
 */
#include "progression/ProgressionTestEnv.h"
#include "screens/progression/UIDailyTaskViewController.h"
#include "support/LogCapture.h"

namespace {

// The record id and the mission id differ on purpose: Task(2, 3) has record id 102 and mission id
// 2, so a mix-up of the two shows in a request body.
MissionListReceiveInfo Task(int missionId, int progress, bool gainreward = false) {
    MissionListReceiveInfo t;
    t.id = 100 + missionId;
    t.mission.id = missionId;
    t.progress = progress;
    t.gainreward = gainreward;
    return t;
}

class DailyTaskTest : public ScreenControllerTest<UIDailyTaskViewController> {
  protected:
    // A failed ASSERT in the base set-up returns from that function only. Without the check, the
    // window would be opened for a controller or view that may not exist.
    void SetUp() override {
        ScreenControllerTest::SetUp();
        if (HasFatalFailure()) return;
        ViewManager::Ins().open(ViewDef::Task);
    }
    // Replaces the whole list. The event is queued by the push and reaches the screen in the
    // dispatch, so the rows are current when this returns.
    void Show(std::vector<MissionListReceiveInfo> tasks) {
        Self().missionList = std::move(tasks);
        EventMgrHelper::Ins().PushEvent(EventDef::UpdateMission);
        Pump();
    }
    // at() throws when the row does not exist, so a missing row ends the test instead of reading
    // past the end.
    TaskItem& Row(std::size_t i) { return *view->items.at(i); }
};

TEST_F(DailyTaskTest, CollectButtonFollowsProgressTargetAndCollectedFlag) {
    // Task 4 has target 5 in the packaged table.
    const struct {
        int progress;
        bool gainreward;
        const char* process;
        bool usable;
    } cases[] = {
        {5, false, "(5/5)", true},
        {5, true, "(5/5)", false},
        {7, false, "(7/5)", true},
        {2, false, "(2/5)", false},
    };
    // All four cases show the same mission, so text and reward stay the same and only progress and
    // flag vary. The button needs both progress of at least 5 and an unclaimed reward; progress
    // above the target is shown as it is, "(7/5)".
    for (const auto& c : cases) {
        Show({Task(4, c.progress, c.gainreward)});
        TaskItem& row = Row(0);
        EXPECT_TRUE(Visible(row.entity));
        EXPECT_EQ(TextOf(row.txt_taskText), StrUtils::GetStr(164));
        EXPECT_EQ(TextOf(row.txt_receivecount), "200");
        EXPECT_EQ(TextOf(row.txt_process), c.process);
        EXPECT_EQ(Interactable(row.btn_receive), c.usable) << c.process << " " << c.gainreward;
        EXPECT_EQ(Visible(row.img_gray), !c.usable) << c.process << " " << c.gainreward;
        EXPECT_EQ(Visible(row.txt_task_state), c.gainreward) << "only a claimed task says so";
        EXPECT_TRUE(Visible(BaseEuiView::FindChildIn(row.entity, "img_reward_coin")));
    }
    EXPECT_EQ(TextOf(view->txt_title), StrUtils::GetStr(5));
}

TEST_F(DailyTaskTest, ClaimableClaimedAndNotReachedLookDifferent) {
    // Reads the colour right after showing the state, because the next call draws into the same
    // row.
    auto rowColour = [&](int progress, bool gainreward) {
        Show({Task(4, progress, gainreward)});
        return Row(0).entity->Get<Image>()->color.ToHex();
    };
    const std::string claimable = rowColour(5, false), claimed = rowColour(5, true), pending = rowColour(2, false);
    EXPECT_NE(claimable, claimed);
    EXPECT_NE(claimable, pending);
    EXPECT_NE(claimed, pending);
    // A row reused for another state takes that state's look.
    EXPECT_EQ(rowColour(7, false), claimable);
}

TEST_F(DailyTaskTest, RowsFollowTheListAndAnEmptyEntryKeepsItsPlaceHidden) {
    Show({Task(1, 0), Task(2, 1), Task(3, 0), Task(4, 0)});
    ASSERT_EQ(view->items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(Visible(Row(i).entity)) << i;
    // Rows run downwards, so the first has the larger y; more than 150 units must lie between two
    // neighbours.
    EXPECT_GT(Row(0).entity->localPosition.y, Row(1).entity->localPosition.y + 150);

    Show({Task(1, 0), Task(0, 0), Task(3, 0)});
    EXPECT_TRUE(Visible(Row(0).entity));
    EXPECT_FALSE(Visible(Row(1).entity));  // mission id 0 occupies position 1
    EXPECT_TRUE(Visible(Row(2).entity));
    // Text 163 belongs to mission 3. Finding it at index 2 shows that the hidden entry did not let
    // later rows move up.
    EXPECT_EQ(TextOf(Row(2).txt_taskText), StrUtils::GetStr(163));
    EXPECT_FALSE(Visible(Row(3).entity));  // the list shrank from four to three
    EXPECT_FALSE(Visible(view->trs_dailytaskItem));
}

TEST_F(DailyTaskTest, ARewardIsAskedForOnceAndAnnouncedWithTheTableAmount) {
    // Set when the claim arrives and read when the list is fetched, so the service reports
    // gainreward only after a claim.
    std::atomic<bool> collected{false};
    Serve([&collected](const StubService::Request& r) -> std::string {
        if (r.path == "/player/mission/gainreward") {
            collected = true;
            return R"({"code":0,"data":true,"msg":""})";
        }
        if (r.path == "/player/mission/get/7") {
            return collected
                       ? R"({"code":0,"data":[{"id":102,"mission":{"id":2},"progress":3,"gainreward":true}]})"
                       : R"({"code":0,"data":[{"id":102,"mission":{"id":2},"progress":3}]})";
        }
        return R"({"code":0,"msg":"","data":null})";
    });
    Show({Task(2, 3)});
    TaskItem& row = Row(0);
    ASSERT_TRUE(Interactable(row.btn_receive));
    ASSERT_TRUE(Click(row.btn_receive));
    // Nothing has been dispatched since the first press, so the press itself must disable the
    // button, not the answer to it.
    EXPECT_FALSE(Click(row.btn_receive)) << "a second press must not ask again";
    EXPECT_TRUE(Visible(row.img_gray));

    FakeView& prompt = StandIn(ViewDef::CommonPrompt);
    ASSERT_TRUE(PumpUntil([&] { return !prompt.opened.empty(); }));
    // The prompt gets its kind as parameter 0 and the matching payload as parameter 1.
    EXPECT_EQ(*ViewParam<TipsType>(prompt.opened[0], 0), TipsType::Rewards);
    const propTips* tips = ViewParam<propTips>(prompt.opened[0], 1);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->count, 100);
    EXPECT_EQ(tips->name, 39);
    EXPECT_EQ(tips->icon, "jinbi");

    // The refetched list brings gainreward and keeps the button grey.
    ASSERT_TRUE(PumpUntil([&] { return Self().missionList && Self().missionList->at(0).gainreward; }));
    // The wait ends as soon as the player holds the new list; one more dispatch lets an update
    // queued at that moment reach the rows.
    Pump();
    EXPECT_FALSE(Interactable(Row(0).btn_receive));
    const auto posts = service->To("/player/mission/gainreward");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, R"({"playerId":7,"missionId":2})");
}

TEST_F(DailyTaskTest, ARefusedCollectionLeavesTheRowDisabledUntilTheNextRefresh) {
    Serve([](const StubService::Request&) { return R"({"code":-3,"data":false,"msg":"not yet"})"; });
    Show({Task(2, 3)});
    // Has to exist before the press, or the message that the wait below looks for could be logged
    // unseen.
    LogCapture log;
    ASSERT_TRUE(Click(Row(0).btn_receive));
    // The refusal has been read (and anything it posted is queued) once it is logged.
    ASSERT_TRUE(WaitFor([&] { return log.Has("OnReceive:not yet"); }));
    // The first dispatch delivers what the answer queued, the second what that delivery may have
    // queued in turn.
    Pump();
    Pump();
    EXPECT_TRUE(StandIn(ViewDef::CommonPrompt).opened.empty());
    EXPECT_FALSE(Interactable(Row(0).btn_receive));
    // The list is the same as before, so the refresh alone makes the button usable again.
    Show({Task(2, 3)});
    EXPECT_TRUE(Interactable(Row(0).btn_receive));
}

TEST_F(DailyTaskTest, CloseAndBackgroundButtonsCloseTheWindow) {
    for (const char* name : {"btn_close", "btn_bg"}) {
        // Opened again in each pass because the press of the pass before has closed it.
        ViewManager::Ins().open(ViewDef::Task);
        ASSERT_TRUE(Click(view->FindChild(name))) << name;
        EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Task)) << name;
    }
}

}  // namespace
