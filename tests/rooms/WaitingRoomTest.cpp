// The friends' waiting room driven through its controller's events, its buttons and fixed
// engine frames: invitations and their count-down, the room list, the owner's buttons, the
// battle start and leaving.
#include <gtest/gtest.h>

#include "RoomsTestEnv.h"
#include "config/StrUtils.h"
#include "game/PkServerConst.h"
#include "net/RawHttpServer.h"
#include "net/http/FriendsStatus.h"
#include "net/http/HTTP.h"
#include "rpc/RpcPlayer.h"
#include "screens/battle/UIWaitingTeamViewController.h"
#include "support/WaitFor.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/waitType.h"

namespace {

// Builds a player that has just an id, the other fields staying at their defaults. That is enough
// for a room list: the name shown for a mate comes from the friends list or from a requested
// profile, not from the list entry.
RpcPlayer Rp(std::int32_t id) {
    RpcPlayer p;
    p.Id = id;
    return p;
}

// Each test opens the room through the view manager, acts by events or clicks, then runs frames by
// hand, so game time moves by the amounts given to Frames and FramesUntil. Rows are checked
// through the view, invitation states and contenders through the model.
class WaitingRoomTest : public RoomsTest {
  protected:
    // The base set-up comes first because the friends list filled here belongs to it, and the
    // friends must be in place before a test opens the room.
    void SetUp() override {
        RoomsTest::SetUp();
        // The order fixes the row numbers used below: row 0 is 101, row 1 is 102 and row 2 is 103,
        // who is offline.
        friends->friends = {
            Shared(MakePlayer(101, "Ann")), Shared(MakePlayer(102, "Bob")),
            Shared(MakePlayer(103, "Cid", static_cast<std::int32_t>(FriendsStatus::OFFLINE)))};
        auto c = std::make_unique<UIWaitingTeamViewController>();
        // The raw pointer has to be taken before the move, since c is null once the manager owns
        // the controller.
        ctrl = c.get();
        ControllerManager::Ins().Register(ControllerConst::WaitTeamUI, std::move(c));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use view and
        // model without checking them.
        ASSERT_NE(ctrl->view, nullptr);
        view = ctrl->view;
        model = ctrl->mModel;
    }

    // The parameters are read by position: the way of entering first, then the room id.
    void OpenRoom(waitType type, const std::string& roomid = "r1") {
        ViewManager::Ins().open(ViewDef::WaitTeam, ViewParams{type, roomid});
    }
    // A std::any can be read back only as the exact type stored, so the list goes in as a vector
    // of RpcPlayer and the master as std::int32_t.
    void PushRoomList(std::vector<RpcPlayer> players, std::int32_t master) {
        EventMgrHelper::Ins().PushEventEx(EventDef::UpdatePkList, std::any(std::move(players)),
                                          std::any(master));
        // A frame of zero seconds gives the room a turn to react while count-downs and slides gain
        // no time.
        Frames(1, 0.0f);
    }
    // Counts from 0 in friends-list order; at() throws for a missing row instead of reading past
    // the end.
    TeamItem& Row(std::size_t i) { return *view->items.at(i); }
    // The result of FindTeam is used unchecked, so the id must belong to a friend the model
    // already holds, which means after OpenRoom.
    TeamState StateOf(std::int32_t id) { return model->FindTeam(id)->state; }
    // Whether the row offers the live invite button (and not the greyed one).
    bool CanInvite(std::size_t i) { return Active(Row(i).trs_send_hei) && !Active(Row(i).trs_send_low); }

    // Borrowed pointers: the controller belongs to ControllerManager, and the other two are
    // reached through it, so none may be deleted here.
    UIWaitingTeamViewController* ctrl = nullptr;
    UIWaitingTeamView* view = nullptr;
    WaitingTeamModel* model = nullptr;
};

TEST_F(WaitingRoomTest, OpeningStartsTheRoomWithOnlineFriendsAndTheOwnersButtons) {
    // Opened first so that finding it hidden afterwards is the room's doing and not just its
    // starting state.
    ViewManager::Ins().open(ViewDef::TopInfo);
    OpenRoom(waitType::creat);

    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::friendsMatch);
    EXPECT_FALSE(stand[ViewDef::TopInfo]->shown);
    EXPECT_EQ(model->roomid, "r1");
    // The offline friend gets a row too, which is merely hidden, so row numbers keep matching the
    // friends list.
    ASSERT_EQ(view->items.size(), 3u);
    EXPECT_TRUE(Active(Row(0).entity));
    EXPECT_TRUE(Active(Row(1).entity));
    EXPECT_FALSE(Active(Row(2).entity)) << "offline friends have no row shown";
    EXPECT_EQ(TextOf(Row(1).txt_player_name), "Bob");
    EXPECT_TRUE(CanInvite(0));
    EXPECT_TRUE(Active(view->trs_btns));
    EXPECT_TRUE(Active(view->trs_list));
    EXPECT_FALSE(Active(view->trs_donthave));
    // Before any room list arrives the local player is the sole contender.
    ASSERT_EQ(model->pkList.size(), 1u);
    EXPECT_TRUE(model->pkList[0].IsSelf());

    // The counter shows the seconds waited; the local player's panel slides in, the mate's stays out.
    ASSERT_TRUE(FramesUntil([&] { return TextOf(view->txt_down_time) == "2"; }, 40, 0.25f));
    // Exact positions can be compared because the slide has ended by the time the counter reads 2.
    // The mate's panel rests at x 480 while out and at x 270 once a mate is in.
    EXPECT_EQ(view->img_left_player->localPosition, (Vec2{-270, 480}));
    EXPECT_EQ(TextOf(view->txt_left_name), "Me");
    EXPECT_EQ(view->img_right_player->localPosition, (Vec2{480, 355}));
}

TEST_F(WaitingRoomTest, AGuestGetsTheOwnersButtonsOnlyWhenNamedMaster) {
    OpenRoom(waitType::join);
    EXPECT_FALSE(Active(view->trs_btns));
    // Both lists hold the same players in the same order and differ just in the master, so the
    // buttons follow the master id and not the place in the list.
    PushRoomList({Rp(101), Rp(kUid)}, 101);
    EXPECT_FALSE(Active(view->trs_btns));
    PushRoomList({Rp(101), Rp(kUid)}, kUid);
    EXPECT_TRUE(Active(view->trs_btns));
}

TEST_F(WaitingRoomTest, WithoutFriendsThePlayButtonLeadsToTheRankedRooms) {
    // Must happen before opening, as the room shows either the list or the notice as soon as it
    // opens.
    friends->friends.clear();
    OpenRoom(waitType::creat);
    EXPECT_TRUE(Active(view->trs_donthave));
    EXPECT_FALSE(Active(view->trs_list));
    EXPECT_EQ(TextOf(view->txt_donthave), StrUtils::GetStr(UIWaitingTeamView::kTextNoFriends));

    ASSERT_TRUE(Click(view->btn_play_room));
    EXPECT_TRUE(stand[ViewDef::RinkRoom]->shown);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::WaitTeam));
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle);
    // Going to the ranked rooms also leaves this one: a single exit message with the player's own
    // id, the state back to idle and the waiting timer gone.
    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    EXPECT_EQ(I32(Sent(PkServerConst::exitRoom)[0].args.at(0)), kUid);
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TeamWait), nullptr);
}

TEST_F(WaitingRoomTest, UnansweredInvitationCountsDownFiveSecondsThenReenablesEveryRow) {
    OpenRoom(waitType::creat);
    ASSERT_TRUE(Click(Row(0).btn_send_hei));
    // The invitation's arguments are, in order, the sender's id, the invited friend's id and the
    // room id.
    const auto invites = Sent(PkServerConst::pkInvite);
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(I32(invites[0].args.at(0)), kUid);
    EXPECT_EQ(I32(invites[0].args.at(1)), 101);
    EXPECT_EQ(Str(invites[0].args.at(2)), "r1");
    EXPECT_EQ(StateOf(101), TeamState::Invited);
    EXPECT_TRUE(Active(Row(0).img_wait));
    EXPECT_TRUE(Active(Row(0).txt_downTime));
    EXPECT_EQ(TextOf(Row(0).txt_downTime), "5");
    // The row says it is invited; its grey plate takes no taps.
    EXPECT_EQ(TextOf(BaseEuiView::FindChildIn(Row(0).btn_send_low, "txt_send_low_label")), "invited");
    EXPECT_FALSE(Row(0).btn_send_low->Get<Button>()->interactable);

    // While one invitation is pending no other row can send one.
    Frames(1, 0.0f);
    EXPECT_FALSE(CanInvite(1));
    // Click reports false when the button cannot be pressed, and the message count confirms that
    // no second invitation slipped out.
    EXPECT_FALSE(Click(Row(1).btn_send_hei));
    EXPECT_EQ(Sent(PkServerConst::pkInvite).size(), 1u);

    // Collects each new text of the label once: several quarter-second frames show the same
    // number, and comparing with the last entry drops the repeats. The limit of 60 frames allows
    // 15 seconds for a count-down of five.
    std::vector<std::string> shown;
    ASSERT_TRUE(FramesUntil(
        [&] {
            const std::string t = TextOf(Row(0).txt_downTime);
            if (Active(Row(0).txt_downTime) && (shown.empty() || shown.back() != t)) shown.push_back(t);
            return StateOf(101) != TeamState::Invited;
        },
        60, 0.25f));
    // No "0" appears, because at the end of the last second the state turns idle and the label is
    // hidden.
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(StateOf(101), TeamState::idle);
    EXPECT_FALSE(Active(Row(0).txt_downTime));
    // The idle state is checked straight away, the buttons one frame later, so the rows may
    // refresh on the frame after the count-down ends.
    Frames(1, 0.0f);
    EXPECT_TRUE(CanInvite(0));
    EXPECT_TRUE(CanInvite(1));
    EXPECT_FALSE(Active(Row(0).img_wait));
}

TEST_F(WaitingRoomTest, RefusalShowsTheMarkStopsTheCountdownAndReenablesTheOthers) {
    OpenRoom(waitType::creat);
    ASSERT_TRUE(Click(Row(0).btn_send_hei));
    Frames(1, 0.0f);

    // An acceptance changes nothing here: the friend arrives with the next room list.
    EventMgrHelper::Ins().PushEvent(EventDef::JoinRoomConfirm, 101, 1);
    Frames(1, 0.0f);
    EXPECT_EQ(StateOf(101), TeamState::Invited);

    // The event carries the friend's id and the answer, 1 for yes and 0 for no.
    EventMgrHelper::Ins().PushEvent(EventDef::JoinRoomConfirm, 101, 0);
    Frames(1, 0.0f);
    EXPECT_EQ(StateOf(101), TeamState::Refuse);
    EXPECT_TRUE(Active(Row(0).img_clean));
    EXPECT_EQ(TextOf(BaseEuiView::FindChildIn(Row(0).btn_send_low, "txt_send_low_label")), "declined");
    EXPECT_FALSE(Active(Row(0).img_wait));
    // The friend who declined cannot be invited again from this row, while the block on the other
    // rows ends with the refusal.
    EXPECT_FALSE(CanInvite(0));
    EXPECT_TRUE(CanInvite(1));

    // 30 frames of 0.25 make 7.5 seconds. A count-down still running would end in that time and
    // turn the state from Refuse to idle, as it does for an unanswered invitation.
    Frames(30, 0.25f);  // well past the five seconds
    EXPECT_EQ(StateOf(101), TeamState::Refuse);
    EXPECT_FALSE(Active(Row(0).txt_downTime));
    EXPECT_TRUE(CanInvite(1));
}

TEST_F(WaitingRoomTest, RoomListsBringTheMateKeepThemAndDropThemWhenTheyLeave) {
    OpenRoom(waitType::creat);
    ASSERT_TRUE(Click(Row(0).btn_send_hei));
    PushRoomList({Rp(kUid), Rp(101)}, kUid);
    EXPECT_EQ(model->mateID, 101);
    EXPECT_EQ(StateOf(101), TeamState::agree);
    EXPECT_TRUE(Active(Row(0).img_enter));
    // The local player stays at index 0 and the mate takes index 1, whatever order the server's
    // list has.
    ASSERT_EQ(model->pkList.size(), 2u);
    EXPECT_EQ(model->pkList[1].Uid(), 101);
    // Ten frames of 0.1 give the panel one second to finish its slide before its position is
    // compared.
    Frames(10, 0.1f);
    EXPECT_EQ(view->img_right_player->localPosition, (Vec2{270, 355}));
    EXPECT_EQ(TextOf(view->txt_right_name), "Ann");

    // The order is swapped on purpose: the mate is recognised by id, so no second entry may
    // appear.
    PushRoomList({Rp(101), Rp(kUid)}, kUid);
    EXPECT_EQ(model->pkList.size(), 2u) << "the same mate again changes nothing";

    // A list without the mate is what tells the room they left. The mate id falls back to -1,
    // meaning none, and the friend can be invited again.
    PushRoomList({Rp(kUid)}, kUid);
    EXPECT_EQ(model->mateID, -1);
    EXPECT_EQ(model->pkList.size(), 1u);
    EXPECT_EQ(StateOf(101), TeamState::idle);
    Frames(10, 0.1f);
    EXPECT_EQ(view->img_right_player->localPosition, (Vec2{480, 355}));
    EXPECT_TRUE(CanInvite(0));

    // Outside the room's waiting state a room list is ignored.
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::randommatch);
    // Had this list been taken, the mate would be 102 and there would be two contenders.
    PushRoomList({Rp(kUid), Rp(102)}, kUid);
    EXPECT_EQ(model->mateID, -1);
    EXPECT_EQ(model->pkList.size(), 1u);
}

TEST_F(WaitingRoomTest, AMateWhoIsNoFriendAppearsOnceTheirProfileArrives) {
    const std::string body = R"({"code":0,"msg":"","data":{"id":300,"name":"Zed","icon":"p4"}})";
    RawHttpServer server(RawHttpServer::JsonAnswer(body));
    // The server has to be in use before the room list names the stranger, since that list is what
    // sets off the profile request.
    UseServer(server);

    OpenRoom(waitType::creat);
    PushRoomList({Rp(kUid), Rp(300)}, kUid);
    // The mate's id is known at once from the list, but the contender is added only when the
    // profile has come, hence the wait that follows.
    EXPECT_EQ(model->mateID, 300);
    ASSERT_TRUE(WaitFor([&] {
        Frames(1, 0.05f);
        return model->pkList.size() == 2;
    }));
    EXPECT_EQ(model->pkList[1].Name(), "Zed");
    Frames(20, 0.05f);
    EXPECT_EQ(TextOf(view->txt_right_name), "Zed");
    EXPECT_EQ(view->img_right_player->localPosition, (Vec2{270, 355}));
}

TEST_F(WaitingRoomTest, PullingTheListDownPastItsTopAsksForTheFriendsAgain) {
    const std::string body = R"({"code":0,"msg":"","data":[]})";
    RawHttpServer server(RawHttpServer::JsonAnswer(body));
    UseServer(server);
    OpenRoom(waitType::creat);
    ScrollRect* list = view->scr_ScrollView_list->Get<ScrollRect>();
    ASSERT_NE(list, nullptr);
    // One whole drag gesture, from press to release; a negative dy pulls the list down.
    auto pull = [&](float dy) {
        list->BeginDrag();
        list->Drag(Vec2{0, dy});
        list->EndDrag();
    };
    auto friendQueries = [&] {
        std::size_t n = 0;
        // The search from position 0 tests just the start of the request, and the space after the
        // 7 closes the path, so an id such as 70 is not counted.
        for (const std::string& r : server.Requests())
            if (r.rfind("GET /player/friends/get/7 ", 0) == 0) ++n;
        return n;
    };
    pull(-20);  // a small pull only moves the list
    pull(30);
    PlayerManager::Ins().GetPlayer().InquirePlayerInfo();  // a later request to wait for
    // A query that should not happen cannot be waited for, so the check is made once the later
    // request has reached the server.
    ASSERT_TRUE(WaitFor([&] { return !server.Requests().empty(); }));
    EXPECT_EQ(friendQueries(), 0u);

    pull(-300);
    EXPECT_TRUE(WaitFor([&] { return friendQueries() == 1; }));
}

TEST_F(WaitingRoomTest, StartNeedsTwoContenders) {
    OpenRoom(waitType::creat);
    // With one contender the click is accepted but answered by a floating text instead of a start
    // message.
    ASSERT_TRUE(Click(view->btn_play));
    Frames(1, 0.0f);
    EXPECT_TRUE(Sent(PkServerConst::beginQuestion).empty());
    ASSERT_EQ(floatingTexts.size(), 1u);
    EXPECT_EQ(floatingTexts[0], StrUtils::GetStr(UIWaitingTeamView::kTextNoMate));

    PushRoomList({Rp(kUid), Rp(102)}, kUid);
    ASSERT_TRUE(Click(view->btn_play));
    ASSERT_EQ(Sent(PkServerConst::beginQuestion).size(), 1u);
    EXPECT_EQ(I32(Sent(PkServerConst::beginQuestion)[0].args.at(0)), kUid);
}

TEST_F(WaitingRoomTest, FirstQuestionPlaysTheVersusThenOpensTheBattleWithBothContenders) {
    OpenRoom(waitType::creat);
    PushRoomList({Rp(kUid), Rp(102)}, kUid);

    // Puts the player outside the waiting state while the room is still open, so the state alone
    // decides whether the question counts.
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::idle);
    EventMgrHelper::Ins().PushEvent(EventDef::IssuedQuestion, 12, 3);
    Frames(1, 0.0f);
    EXPECT_FALSE(Active(view->img_vs_ani)) << "a question outside the waiting state is ignored";
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::friendsMatch);

    EventMgrHelper::Ins().PushEvent(EventDef::IssuedQuestion, 12, 3);
    Frames(1, 0.0f);
    EXPECT_TRUE(Active(view->img_vs_ani));
    EXPECT_FALSE(Active(view->trs_ountdown));
    // The waiting clock stops when the versus begins, before the battle view opens.
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TeamWait), nullptr);
    EXPECT_FALSE(stand[ViewDef::Battle]->shown);

    ASSERT_TRUE(FramesUntil([&] { return stand[ViewDef::Battle]->shown; }, 20, 0.25f));
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::WaitTeam));
    // The battle gets four parameters in fixed places: the contenders with the local player first,
    // the event's first number 12, the room id and the event's second number 3.
    const ViewParams& p = stand[ViewDef::Battle]->params;
    ASSERT_EQ(p.size(), 4u);
    const auto* players = ViewParam<std::vector<Player>>(p, 0);
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(players->size(), 2u);
    EXPECT_EQ((*players)[0].Uid(), kUid);
    EXPECT_EQ((*players)[1].Uid(), 102);
    ASSERT_NE(ViewParam<std::int32_t>(p, 1), nullptr);
    EXPECT_EQ(*ViewParam<std::int32_t>(p, 1), 12);
    ASSERT_NE(ViewParam<std::string>(p, 2), nullptr);
    EXPECT_EQ(*ViewParam<std::string>(p, 2), "r1");
    ASSERT_NE(ViewParam<std::int32_t>(p, 3), nullptr);
    EXPECT_EQ(*ViewParam<std::int32_t>(p, 3), 3);
}

TEST_F(WaitingRoomTest, BackAsksFirstAndLeavingReturnsToTheMenuIdle) {
    OpenRoom(waitType::creat);
    PushRoomList({Rp(kUid), Rp(101)}, kUid);
    ASSERT_TRUE(Click(view->btn_back));
    FakeView* prompt = stand[ViewDef::CommonPrompt];
    ASSERT_TRUE(prompt->shown);
    ASSERT_NE(ViewParam<TipsType>(prompt->params, 0), nullptr);
    EXPECT_EQ(*ViewParam<TipsType>(prompt->params, 0), TipsType::Text);
    const auto* tips = ViewParam<TextTips>(prompt->params, 1);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->text, StrUtils::GetStr(UIWaitingTeamView::kTextLeave));
    EXPECT_TRUE(Sent(PkServerConst::exitRoom).empty()) << "nothing happens before the player confirms";
    ASSERT_TRUE(tips->entAction);

    // The prompt is a fake view, so the test runs the confirming action itself.
    tips->entAction();
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::WaitTeam));
    EXPECT_TRUE(stand[ViewDef::Main]->shown);
    ASSERT_TRUE(stand[ViewDef::TopInfo]->shown);
    ASSERT_NE(ViewParam<TopType>(stand[ViewDef::TopInfo]->params, 0), nullptr);
    EXPECT_EQ(*ViewParam<TopType>(stand[ViewDef::TopInfo]->params, 0), TopType::up);
    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    EXPECT_EQ(model->mateID, -1);
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TeamWait), nullptr);
}

TEST_F(WaitingRoomTest, RemovedFromTheRoomTheMenuComesBackIdle) {
    OpenRoom(waitType::creat);
    PushRoomList({Rp(kUid), Rp(101)}, kUid);
    // Closing the view directly skips the leave action. State, timer and mate must still be reset
    // at once, while the menu is looked for after a frame.
    ViewManager::Ins().close(ViewDef::WaitTeam);  // as the server's kick-out does
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle);
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::TeamWait), nullptr);
    EXPECT_EQ(model->mateID, -1);
    Frames(1, 0.0f);
    EXPECT_TRUE(stand[ViewDef::Main]->shown);
    EXPECT_TRUE(stand[ViewDef::TopInfo]->shown);
    EXPECT_TRUE(Sent(PkServerConst::exitRoom).empty()) << "the server already removed us";
}

TEST_F(WaitingRoomTest, LeavingDuringTheVersusDoesNotOpenTheBattle) {
    OpenRoom(waitType::creat);
    PushRoomList({Rp(kUid), Rp(101)}, kUid);
    EventMgrHelper::Ins().PushEvent(EventDef::IssuedQuestion, 12, 3);
    Frames(1, 0.0f);
    // Leaves without the prompt while the versus is still playing; the three seconds of frames
    // after it give a battle left pending the time to open.
    view->Leave();
    Frames(12, 0.25f);
    EXPECT_FALSE(stand[ViewDef::Battle]->shown);
}

TEST_F(WaitingRoomTest, StatusChangesOfTheFriendsListShowAndHideRows) {
    OpenRoom(waitType::creat);
    ASSERT_FALSE(Active(Row(2).entity));
    friends->friends[2]->SetStatus(static_cast<std::int32_t>(FriendsStatus::IDLE));
    friends->friends[0]->SetStatus(static_cast<std::int32_t>(FriendsStatus::OFFLINE));
    // The event has no arguments: the statuses were changed on the shared friend objects, and the
    // room has to read them there. One friend comes and one goes, so both directions are covered.
    EventMgrHelper::Ins().PushEvent(EventDef::UpdateTeamState);
    Frames(1, 0.0f);
    EXPECT_TRUE(Active(Row(2).entity));
    EXPECT_FALSE(Active(Row(0).entity));
}

}  // namespace
