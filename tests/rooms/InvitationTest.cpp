// An invitation from the game server up to the waiting room: the inviter's profile comes from a
// loopback player service, the prompt's answers send their replies through the test seam, and
// accepting enters the waiting room as a guest.
#include <gtest/gtest.h>

#include "RoomsTestEnv.h"
#include "game/MyCallback.h"
#include "game/PkServerConst.h"
#include "net/RawHttpServer.h"
#include "net/http/HTTP.h"
#include "screens/battle/UIWaitingTeamViewController.h"
#include "support/WaitFor.h"
#include "ui/framework/TipsType.h"

namespace {

// Must equal the id in the profile JSON that SetUp serves, since the replies are checked against
// it.
constexpr std::int32_t kInviter = 55;

// Sets up a loopback service that knows the inviter, lists the inviter as a friend and registers
// the real waiting room controller. A test calls Invite to get the prompt's data, runs one of its
// two actions and then checks the captured sends, the room model and the player's state.
class InvitationTest : public RoomsTest {
  protected:
    void SetUp() override {
        RoomsTest::SetUp();
        const std::string body = R"({"code":0,"msg":"","data":{"id":55,"name":"Ann","icon":"p3"}})";
        server = std::make_unique<RawHttpServer>(RawHttpServer::JsonAnswer(body));
        UseServer(*server);
        friends->friends = {Shared(MakePlayer(kInviter, "Ann"))};
        auto c = std::make_unique<UIWaitingTeamViewController>();
        // Taken before the move below, which hands the controller to ControllerManager; the tests
        // keep using this plain pointer.
        room = c.get();
        ControllerManager::Ins().Register(ControllerConst::WaitTeamUI, std::move(c));
        ASSERT_NE(room->view, nullptr);
    }
    void TearDown() override {
        // The base TearDown still runs a frame, so the server is kept until that is over.
        RoomsTest::TearDown();
        server.reset();
    }

    // The server's invitation into room "r9", up to the prompt it opens.
    const FriendTips* Invite() {
        MyCallback().inviteJoinRoom(kInviter, "r9");
        FakeView* prompt = stand[ViewDef::CommonPrompt];
        // The profile comes from another thread: frames run until it has been applied.
        if (!WaitFor([&] {
                // Each poll runs one frame of 0.02 seconds; if the prompt does not show before
                // WaitFor gives up, the caller gets null.
                Frames(1, 0.02f);
                return prompt->shown;
            }))
            return nullptr;
        // The kind of prompt decides what parameter 1 holds, so it is checked before that
        // parameter is read as FriendTips.
        const auto* type = ViewParam<TipsType>(prompt->params, 0);
        if (!type || *type != TipsType::Friends) return nullptr;
        return ViewParam<FriendTips>(prompt->params, 1);
    }
    // Expects exactly one reply, carrying the inviter, the local player and the answer in that
    // order: 1 accepts, 0 refuses.
    void ExpectConfirm(std::int32_t answer) {
        const auto confirms = Sent(PkServerConst::pkInviteConfirm);
        ASSERT_EQ(confirms.size(), 1u);
        EXPECT_EQ(I32(confirms[0].args.at(0)), kInviter);
        EXPECT_EQ(I32(confirms[0].args.at(1)), kUid);
        EXPECT_EQ(I32(confirms[0].args.at(2)), answer);
    }

    std::unique_ptr<RawHttpServer> server;
    UIWaitingTeamViewController* room = nullptr;
};

TEST_F(InvitationTest, AcceptingWhileIdleEntersTheRoomAsGuestAndJoins) {
    const FriendTips* tips = Invite();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->name, "Ann");
    ASSERT_TRUE(tips->entAction);
    // Copied before the call, so the function stays alive even if answering changes the prompt's
    // stored parameters.
    const auto accept = tips->entAction;
    accept();

    ExpectConfirm(1);
    const auto joins = Sent(PkServerConst::joinRoom);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(I32(joins[0].args.at(0)), kUid);
    EXPECT_EQ(Str(joins[0].args.at(1)), "r9");
    // An idle player has no room to leave, unlike in the next test.
    EXPECT_TRUE(Sent(PkServerConst::exitRoom).empty());
    ASSERT_TRUE(ViewManager::Ins().isShow(ViewDef::WaitTeam));
    EXPECT_EQ(room->mModel->roomid, "r9");
    EXPECT_FALSE(room->mModel->isHomeowner);
    EXPECT_FALSE(Active(room->view->trs_btns)) << "a guest has no start button";
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::friendsMatch);
}

TEST_F(InvitationTest, AcceptingFromOnesOwnRoomLeavesItAndStaysOnTheScreen) {
    // Puts the local player into a room of their own first, so accepting has something to leave.
    ViewManager::Ins().open(ViewDef::WaitTeam, ViewParams{waitType::creat, std::string("mine")});
    const FriendTips* tips = Invite();
    ASSERT_NE(tips, nullptr);
    const auto accept = tips->entAction;
    accept();

    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    ExpectConfirm(1);
    ASSERT_EQ(Sent(PkServerConst::joinRoom).size(), 1u);
    EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::WaitTeam));
    EXPECT_EQ(room->mModel->roomid, "mine") << "the model keeps the earlier room id";
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::friendsMatch);
}

TEST_F(InvitationTest, RefusingOnlyAnswersTheInviter) {
    const FriendTips* tips = Invite();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->cleAction);
    const auto refuse = tips->cleAction;
    refuse();
    ExpectConfirm(0);
    EXPECT_TRUE(Sent(PkServerConst::joinRoom).empty());
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::WaitTeam));
    // Refusing must not move the player out of the idle state set by RoomsTest.
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle);
}

TEST_F(InvitationTest, AnInvitationDuringARandomSearchIsIgnored) {
    // The state is set before the invitation arrives, because it is what makes the callback drop
    // it.
    PlayerManager::Ins().GetPlayer().SetCurrentState(PlayerState::randommatch);
    MyCallback().inviteJoinRoom(kInviter, "r9");
    // Five frames give a wrongly opened prompt the chance to appear.
    Frames(5, 0.02f);
    EXPECT_FALSE(stand[ViewDef::CommonPrompt]->shown);
    EXPECT_TRUE(server->Requests().empty());
    // Ignoring is silent: neither a profile request nor a refusal goes out.
    EXPECT_TRUE(sent.empty());
}

}  // namespace
