/*
 * Checks the friends window together with the game-server call that asks for the friends' states.
 * Tests put a list into the local player and push the update event; the window rebuilds its rows
 * and sends a status query, which the common set-up captures in `sent` instead of sending it.
 * State reports are then fed in as events, as if the game server had answered. Only the
 * pull-to-refresh test needs the stub player service. Opening the window in the set-up already
 * sends one query, so tests that count calls must allow for it.
 */
#include "progression/ProgressionTestEnv.h"
#include "rpc/RpcPlayer.h"
#include "screens/progression/UIFriendsListViewController.h"

namespace {

// The score is a filler; the tests tell friends apart by id and name.
PlayerInfoReceiveData Friend(int id, const char* name) {
    PlayerInfoReceiveData d;
    d.id = id;
    d.name = name;
    d.scores = 120;
    return d;
}

RpcPlayer Report(int id, int status) {
    RpcPlayer p;
    p.Id = id;
    p.Status = status;
    return p;
}

class FriendsListTest : public ScreenControllerTest<UIFriendsListViewController> {
  protected:
    void SetUp() override {
        ScreenControllerTest::SetUp();
        if (HasFatalFailure()) return;
        ViewManager::Ins().Register(ViewDef::PlayerInfo, &profile);
        ViewManager::Ins().open(ViewDef::Friends);
    }
    // Ends with one dispatch, in which the rows are rebuilt and the new status query is sent.
    void SetFriends(std::vector<PlayerInfoReceiveData> list) {
        Self().friendsList = std::move(list);
        EventMgrHelper::Ins().PushEvent(EventDef::UpdateFriends);
        Pump();
    }
    // The reports travel inside the event, so the fixture needs no answer to the captured query.
    void ReportStates(std::vector<RpcPlayer> players) {
        EventMgrHelper::Ins().PushEventEx(EventDef::UpdatePlayerStatus, std::move(players), {});
        Pump();
    }
    // Rows stay in display order, so the result shows sorting too. Hidden rows are skipped,
    // because a row object may exist without standing for a friend.
    std::vector<std::string> ShownNames() {
        std::vector<std::string> out;
        for (auto& row : view->cons)
            if (Visible(row->entity)) out.push_back(TextOf(row->txt_player_name));
        return out;
    }
    // Gives an empty result both for an empty id array and for a call of another shape. A test
    // that expects no ids should therefore check the argument count and type first, as the first
    // test does.
    static std::vector<std::int32_t> QueriedIds(const SentCall& call) {
        std::vector<std::int32_t> ids;
        if (call.args.size() == 2 && call.args[1].Is<RpcArrayPtr>())
            for (const RpcValue& v : call.args[1].Get<RpcArrayPtr>()->items)
                ids.push_back(v.Get<std::int32_t>());
        return ids;
    }

    FakeView profile;
};

TEST_F(FriendsListTest, ARebuildAsksTheGameServerForTheFriendsStates) {
    // Opening the list asked already, for an empty list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "playerServer.queryPlayerStatus");
    ASSERT_EQ(sent[0].args.size(), 2u);
    ASSERT_TRUE(sent[0].args[1].Is<RpcArrayPtr>());
    EXPECT_TRUE(QueriedIds(sent[0]).empty());
    SetFriends({Friend(11, "Ann"), Friend(12, "Bob"), Friend(13, "Cy")});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "playerServer.queryPlayerStatus");
    // The first argument is the local player's id, 7 from the common set-up; the second is the
    // array of friend ids in list order.
    EXPECT_EQ(sent.back().args.at(0).Get<std::int32_t>(), 7);
    EXPECT_EQ(QueriedIds(sent.back()), (std::vector<std::int32_t>{11, 12, 13}));
    // Until the game server answers, everyone shows as online.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    for (auto& row : view->cons) EXPECT_TRUE(Visible(row->txt_online));

    SetFriends({});
    // An empty list is queried as well, with an empty array, rather than skipping the call.
    EXPECT_EQ(sent.back().method, "playerServer.queryPlayerStatus");
    EXPECT_TRUE(QueriedIds(sent.back()).empty());
}

TEST_F(FriendsListTest, OnlineFriendsComeFirstAndTheOfflineOneIsLabelled) {
    EventRecorder teamState(EventDef::UpdateTeamState);
    SetFriends({Friend(11, "Ann"), Friend(12, "Bob"), Friend(13, "Cy")});
    // Status 8 is the one shown as offline here; 4 and 1 both count as online. Bob starts in the
    // middle, so he has to move to the end.
    ReportStates({Report(11, 4), Report(12, 8), Report(13, 1)});
    const auto names = ShownNames();
    ASSERT_EQ(names.size(), 3u);
    // Only the last place is fixed; the order of the two online friends is left open.
    EXPECT_EQ(names[2], "Bob");
    for (auto& row : view->cons) {
        const bool offline = TextOf(row->txt_player_name) == "Bob";
        EXPECT_EQ(Visible(row->txt_offline), offline);
        EXPECT_EQ(Visible(row->txt_online), !offline);
    }
    EXPECT_EQ(TextOf(view->cons[2]->txt_offline), StrUtils::GetStr(95));
    EXPECT_EQ(TextOf(view->cons[0]->txt_online), StrUtils::GetStr(94));
    Pump();
    // One event for the whole batch of three reports, not one per friend. It is raised while the
    // reports are handled, hence the extra dispatch before the count.
    EXPECT_EQ(teamState.seen.size(), 1u);
    EXPECT_TRUE(ctrl->mModel->IsFriends(12));
    EXPECT_FALSE(ctrl->mModel->IsFriends(99));
}

TEST_F(FriendsListTest, AReportOnAStrangerChangesNothingButStillRaisesTheTeamState) {
    EventRecorder teamState(EventDef::UpdateTeamState);
    SetFriends({Friend(11, "Ann"), Friend(12, "Bob")});
    ReportStates({Report(99, 8)});
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Ann", "Bob"}));
    // Id 99 matches no friend, so its status 8 must not end up on Ann or Bob, who keep status 0.
    for (auto& f : ctrl->mModel->friends) EXPECT_EQ(f->Status(), 0);
    Pump();
    EXPECT_EQ(teamState.seen.size(), 1u);
}

TEST_F(FriendsListTest, PullingDownPastTheTopBeyondFiftyUnitsRefreshes) {
    Serve(
        [](const StubService::Request&) { return R"({"code":0,"msg":"","data":[{"id":14,"name":"Dee"}]})"; });
    // Should see two events in all: the one SetFriends pushes and the one that follows the
    // refetched list.
    EventRecorder rebuilt(EventDef::UpdateFriends);
    SetFriends({Friend(11, "Ann")});
    ScrollRect* list = view->scr_ScrollView_list->Get<ScrollRect>();
    ASSERT_NE(list, nullptr);
    // Pulling down is a negative dy. -40 stays within the fifty units, 40 goes the other way, and
    // only -60 passes the limit.
    const struct {
        float dy;
        bool refresh;
    } cases[] = {{-40, false}, {40, false}, {-60, true}};
    for (const auto& c : cases) {
        // Requests are compared with the count before the drag, so each case stands on its own.
        const std::size_t before = service->To("/player/friends/get/7").size();
        list->BeginDrag();
        list->Drag({0, c.dy});
        list->EndDrag();
        if (c.refresh) {
            EXPECT_TRUE(WaitFor([&] { return service->To("/player/friends/get/7").size() > before; }))
                << c.dy;
        } else {
            // A request that must not come cannot be waited for, so the count is compared after a
            // single dispatch.
            Pump();
            EXPECT_EQ(service->To("/player/friends/get/7").size(), before) << c.dy;
        }
    }
    // The refetched list replaces the shown one.
    EXPECT_TRUE(PumpUntil([&] { return rebuilt.seen.size() == 2; }));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Dee"}));
}

TEST_F(FriendsListTest, WithoutFriendsThePlayButtonLeadsToTheRankedRooms) {
    SetFriends({});
    EXPECT_TRUE(Visible(view->trs_donthave));
    EXPECT_FALSE(Visible(view->trs_list));
    EXPECT_EQ(TextOf(view->txt_donthave), StrUtils::GetStr(92));
    // Drops the status queries sent by the opening and the rebuild, so the call made by the button
    // must be the only one left.
    sent.clear();
    ASSERT_TRUE(Click(view->btn_play));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "roomServer.exitRoom");
    EXPECT_EQ(sent[0].args.at(0).Get<std::int32_t>(), 7);
    EXPECT_TRUE(StandIn(ViewDef::RinkRoom).shown);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Friends));
}

TEST_F(FriendsListTest, TappingAPortraitOpensThatFriendsProfile) {
    SetFriends({Friend(11, "Ann"), Friend(12, "Bob")});
    ASSERT_TRUE(Click(view->cons[1]->btn_Player_icon));
    ASSERT_EQ(profile.opened.size(), 1u);
    // The profile receives a shared pointer, which the recorded opening holds on to. That keeps
    // Bob readable after the friends list has been emptied below.
    const auto* shown = ViewParam<std::shared_ptr<Player>>(profile.opened[0], 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ((*shown)->Uid(), 12);
    EXPECT_FALSE((*shown)->IsSelf());
    // Show type 1 is the value with which the profile's back button returns to the friends list.
    EXPECT_EQ(*ViewParam<int>(profile.opened[0], 1), 1);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Friends));
    // A rebuild of the list does not take the friend away from the profile.
    SetFriends({});
    EXPECT_EQ((*shown)->Name(), "Bob");
}

// No control of the list is a silent no-op: the row's ">" leads to the friend as the portrait
// does, and "+" says where friends are made.
TEST_F(FriendsListTest, TheRowArrowAndThePlusButtonEachAnswer) {
    SetFriends({Friend(11, "Ann")});
    ASSERT_TRUE(Click(view->cons[0]->btn_line_send));
    ASSERT_EQ(profile.opened.size(), 1u);
    EXPECT_EQ((*ViewParam<std::shared_ptr<Player>>(profile.opened[0], 0))->Uid(), 11);

    // Going to a profile closes the list, as the portrait test shows, so it is opened again for
    // the second button.
    ViewManager::Ins().open(ViewDef::Friends);
    EventRecorder floating(EventDef::floating);
    ASSERT_TRUE(Click(view->btn_addfriend));
    ASSERT_TRUE(PumpUntil([&] { return !floating.seen.empty(); }));
    EXPECT_EQ(floating.seen[0].str0, StrUtils::GetStr(462));
}

}  // namespace
