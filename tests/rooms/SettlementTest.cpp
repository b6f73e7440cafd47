// The settlement opened by PKEnd after a battle: places from the totals, the result panel, the
// detailed settlement of a random battle with its one report to the player service (a loopback
// HTTP server records it), the buttons that leave it and the friend requests.
#include <gtest/gtest.h>

#include "RoomsTestEnv.h"
#include "config/RankingConfig.h"
#include "config/StrUtils.h"
#include "game/PkServerConst.h"
#include "net/RawHttpServer.h"
#include "net/http/HTTP.h"
#include "net/http/HTTPConst.h"
#include "net/http/PlayerServiceRecords.h"
#include "screens/battle/UISettlementViewController.h"
#include "screens/battle/UIWaitingTeamView.h"
#include "support/WaitFor.h"
#include "ui/framework/TopType.h"

namespace {

// Selects the entry with id 2 in kRanking, whose count list gives the ranking-score changes and
// whose gold list gives the payouts, both by place.
constexpr std::int32_t kLevel = 2;
// Room level 2 pays and scores five places; places past the lists read 0.
constexpr const char* kRanking = R"({"version":"1","datas":[
 {"id":1,"count":"1","gold":"1","icon":"k1","name":"52","score":0,"spend":0,"description":0,"roomIcon":"r1"},
 {"id":2,"count":"15,0,-10,-20,-30","gold":"100,60,30,10,5","icon":"k2","name":"53","score":100,"spend":20,
  "description":0,"roomIcon":"r2"}]})";

// Runs the real settlement screen over a battle model filled by hand. Players writes the battle's
// player list, EndBattle opens the result panel through the PKEnd event, and a click on
// btn_result_back moves on to the detailed settlement. Order matters: the list and the player's
// state must be in place before the event is handled.
class SettlementTest : public RoomsTest {
  protected:
    void SetUp() override {
        RoomsTest::SetUp();
        std::string error;
        ASSERT_TRUE(RankingConfig::Parse(kRanking, error)) << error;
        auto c = std::make_unique<UISettlementViewController>();
        // Kept as a plain pointer because the controller itself is moved into ControllerManager on
        // the next line.
        ctrl = c.get();
        ControllerManager::Ins().Register(ControllerConst::SettlementUI, std::move(c));
        ASSERT_NE(ctrl->view, nullptr);
        view = ctrl->view;
        battle->roomLevel = kLevel;
    }

    // One battle player per total, in this order; the local player is at `self`. Each answered
    // `right` of `shown` questions.
    void Players(const std::vector<std::int32_t>& totals, std::size_t self, int shown = 10, int right = 6) {
        // The table tests call this once per case, so the players of the case before have to go.
        battle->playerlist.clear();
        for (std::size_t i = 0; i < totals.size(); ++i) {
            BattlePlayer bp;
            const bool isSelf = i == self;
            // Everyone but the local player gets id 200 + index and name P + index, so index 4 is
            // P4 with id 204. The tests use this to tell who ended up in which row.
            bp.player = MakePlayer(isSelf ? kUid : 200 + static_cast<std::int32_t>(i),
                                   isSelf ? "Me" : "P" + std::to_string(i));
            // MakePlayer does not set this flag, so it is set here to agree with the id.
            bp.player.isSelf = isSelf;
            bp.totalScore = totals[i];
            // The first `right` topics count as answered correctly: with 10 and 6, topics 1 to 6
            // are right and 7 to 10 are wrong.
            for (int q = 0; q < shown; ++q) bp.topics.push_back(Topic{0, q + 1, q < right});
            battle->playerlist.push_back(bp);
        }
    }
    // The battle ends in `state`: the settlement opens over the battle.
    void EndBattle(PlayerState state) {
        // The battle view is opened first so that a test can see whether the settlement closed it.
        ViewManager::Ins().open(ViewDef::Battle);
        PlayerManager::Ins().GetPlayer().SetCurrentState(state);
        EventMgrHelper::Ins().PushEvent(EventDef::PKEnd);
        // One frame of zero length delivers the queued event without letting time pass.
        Frames(1, 0.0f);
    }
    // Places in the order of the battle's player list, which the settlement is expected to have
    // sorted by total: totals 50, 30, 50 must read 1, 1, 2 here, not 1, 2, 1.
    std::vector<std::int32_t> Ranks() const {
        std::vector<std::int32_t> out;
        for (const BattlePlayer& bp : battle->playerlist) out.push_back(bp.rank);
        return out;
    }
    static std::size_t Reports(const RawHttpServer& server) {
        std::size_t n = 0;
        // The recorded requests are raw text, so the request line is matched at position 0. The
        // space after the path keeps a longer path with the same beginning from being counted.
        for (const std::string& r : server.Requests())
            if (r.rfind(std::string("POST ") + HTTPConst::playerUpdate + " ", 0) == 0) ++n;
        return n;
    }

    UISettlementViewController* ctrl = nullptr;
    UISettlementView* view = nullptr;
};

TEST_F(SettlementTest, ResultPanelShowsPlacesWinAndScoreChangeFromTheTotals) {
    // Equal totals share a place and the next lower total takes the following number, with no gap:
    // 50, 50, 30 gives 1, 1, 2. The player with 30 is therefore second and gets the second entry
    // of the count list, 0. In a random battle of five, places one to four win and the fifth
    // loses; in a friends battle of two, only first place wins, shared or not.
    const struct {
        const char* what;
        std::vector<std::int32_t> totals;
        std::size_t self;
        PlayerState state;
        std::vector<std::int32_t> places;  // in total order
        bool won;
        const char* scoreChange;  // random battles only
    } cases[] = {
        {"ties share a place", {50, 30, 50}, 1, PlayerState::mathBattle, {1, 1, 2}, true, "0"},
        {"first place", {10, 90, 20}, 1, PlayerState::mathBattle, {1, 2, 3}, true, "+15"},
        {"fourth wins", {90, 80, 70, 60, 50}, 3, PlayerState::mathBattle, {1, 2, 3, 4, 5}, true, "-20"},
        {"fifth loses", {90, 80, 70, 60, 50}, 4, PlayerState::mathBattle, {1, 2, 3, 4, 5}, false, "-30"},
        {"third", {90, 80, 70}, 2, PlayerState::mathBattle, {1, 2, 3}, true, "-10"},
        {"friends tie both win", {40, 40}, 1, PlayerState::friendsBattle, {1, 1}, true, nullptr},
        {"friends second loses", {40, 30}, 1, PlayerState::friendsBattle, {1, 2}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left the settlement open, which would make the isShow check below pass
        // without this battle's end having done anything.
        ViewManager::Ins().close(ViewDef::Settlement);
        Players(c.totals, c.self);
        EndBattle(c.state);
        ASSERT_TRUE(ViewManager::Ins().isShow(ViewDef::Settlement));
        EXPECT_FALSE(stand[ViewDef::Battle]->shown);
        EXPECT_EQ(Ranks(), c.places);
        EXPECT_TRUE(Active(view->trs_result));
        EXPECT_FALSE(Active(view->trs_settle));
        EXPECT_EQ(Active(view->trs_victor), c.won);
        EXPECT_EQ(Active(view->trs_failure), !c.won);
        // A null scoreChange marks a friends battle, which has no ranking score to change, so both
        // the number and its label must be hidden.
        EXPECT_EQ(Active(view->txt_rasult_score_count), c.scoreChange != nullptr);
        EXPECT_EQ(Active(view->txt_result_score_str), c.scoreChange != nullptr);
        if (c.scoreChange) {
            EXPECT_EQ(TextOf(view->txt_rasult_score_count), c.scoreChange);
        }
        EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), c.state)
            << "the state stays until leaving";
    }
}

// Values follow the place, not the position in the list. With totals 50, 50, 30, 20 the places are
// 1, 1, 2, 3, so the podium blocks show 15, 15 and 0, and the only row carries number 3. With
// three players tied third, one stands on the podium and the other two fill rows that both read 3.
// The eighth of eight lies past the five entries of the gold list and gets 0.
TEST_F(SettlementTest, ResultNamesThePlaceOfAllOnceForATieAndEachPlayerShowsTheirOwnPlacesValues) {
    // Room level 2 scores places 15, 0, -10, -20, -30 and pays 100, 60, 30, 10, 5.
    const struct {
        const char* what;
        std::vector<std::int32_t> totals;
        std::size_t self;
        const char* place;
        const char* gold;
        std::vector<std::string> podium;  // ranking-score change shown per podium block
        std::vector<std::string> rowPlaces;  // place numbers of the rows from the fourth on
        // An index into view->items rather than a place: in the last case the eighth player is in
        // row 4, because three players stand on the podium.
        int ownRow;                          // the row marked as the player's own, -1 for none
    } cases[] = {
        {"alone second", {90, 80, 70, 60, 50}, 1, "2nd of 5", "60", {"15", "0", "-10"}, {"4", "5"}, -1},
        {"two tied first", {50, 50, 30, 20}, 1, "Tied 1st of 4", "100", {"15", "15", "0"}, {"3"}, -1},
        {"tied third, in the rows", {90, 80, 70, 70, 70}, 4, "Tied 3rd of 5", "30", {"15", "0", "-10"},
         {"3", "3"}, 1},
        {"last of eight", {8, 7, 6, 5, 4, 3, 2, 1}, 7, "8th of 8", "0", {"15", "0", "-10"},
         {"4", "5", "6", "7", "8"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewManager::Ins().close(ViewDef::Settlement);
        Players(c.totals, c.self, 10, 7);
        EndBattle(PlayerState::mathBattle);
        // The result panel is read before the click below replaces it with the detailed
        // settlement.
        EXPECT_EQ(TextOf(view->txt_result_place), c.place);
        EXPECT_EQ(TextOf(view->txt_result_points), std::to_string(c.totals[c.self]));
        EXPECT_EQ(TextOf(view->txt_result_right), "7 / 10");
        EXPECT_EQ(TextOf(view->txt_result_gold), c.gold);
        ASSERT_TRUE(Click(view->btn_result_back));
        // Both panels must name the same amount of gold.
        EXPECT_EQ(TextOf(view->txt_gold_double), c.gold);
        const std::vector<std::string> podium{TextOf(view->txt_kemp_score), TextOf(view->txt_runner_up_score),
                                              TextOf(view->txt_third_name_score)};
        EXPECT_EQ(podium, c.podium);
        std::vector<std::string> places;
        int own = -1;
        for (std::size_t i = 0; i < view->items.size(); ++i) {
            // Rows are reused from case to case: the second case needs one row where the first
            // needed two, so leftovers have to be skipped by visibility.
            if (!Active(view->items[i]->entity)) continue;
            places.push_back(TextOf(view->items[i]->txt_level_text));
            if (Active(view->items[i]->img_row_self)) own = static_cast<int>(i);
        }
        EXPECT_EQ(places, c.rowPlaces);
        EXPECT_EQ(own, c.ownRow);
    }
}

// Whether the bar shows depends on the score before and after the battle: 90 + 15 = 105 passes 100
// and shows level 2, 110 - 30 = 80 drops below it and shows level 1, while 50 + 15 = 65 and 200 -
// 30 = 170 stay on their side and show no bar.
TEST_F(SettlementTest, LevelBarShowsOnlyWhenTheScoreChangeMovesTheLevel) {
    // Level 2 starts at 100 ranking score; first place adds 15, fifth takes 30.
    const struct {
        std::int32_t before;
        std::size_t self;
        const char* shown;  // nullptr: no bar
    } cases[] = {{90, 0, "Level 2"}, {50, 0, nullptr}, {110, 4, "Level 1"}, {200, 4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ViewManager::Ins().close(ViewDef::Settlement);
        // Set before the battle ends, since this is the score the change is applied to.
        PlayerManager::Ins().GetPlayer().SetFraction(c.before);
        Players({90, 80, 70, 60, 50}, c.self);
        EndBattle(PlayerState::mathBattle);
        EXPECT_EQ(Active(view->trs_result_level), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(TextOf(view->txt_result_level), c.shown);
        }
    }
}

TEST_F(SettlementTest, ButtonsThatCannotWorkAreNotOffered) {
    Players({90, 80}, 0);
    EndBattle(PlayerState::mathBattle);
    ASSERT_TRUE(Click(view->btn_result_back));
    EXPECT_FALSE(view->trs_addfriend->IsVisible());
    // The gold plate shows the gold won and takes no taps.
    EXPECT_FALSE(view->btn_double->Get<Button>()->interactable);
    EXPECT_FALSE(Click(view->btn_double));
}

TEST_F(SettlementTest, EndOutsideABattleOpensNothing) {
    Players({10, 20}, 0);
    // PKEnd counts only in the two battle states. EndBattle reopens the battle view each round,
    // and it must still be showing afterwards.
    for (PlayerState s : {PlayerState::idle, PlayerState::friendsMatch, PlayerState::randommatch}) {
        EndBattle(s);
        EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Settlement)) << PlayerStateName(s);
        EXPECT_TRUE(stand[ViewDef::Battle]->shown);
    }
}

TEST_F(SettlementTest, RandomBattleReportsOnceWhenTheDetailOpens) {
    // The answer carries id 7, the same as kUid, so it describes the local player.
    RawHttpServer server(RawHttpServer::JsonAnswer(R"({"code":0,"msg":"","data":{"id":7,"name":"Me"}})"));
    UseServer(server);
    // The local player has the fourth-highest total, 60, with 6 of 10 questions right; the 10
    // gold, the -20 score and the report below all follow from this.
    Players({90, 80, 70, 60, 50}, 3, 10, 6);
    EndBattle(PlayerState::mathBattle);
    ASSERT_TRUE(ViewManager::Ins().isShow(ViewDef::Settlement));
    EXPECT_EQ(view->sort, 4);
    EXPECT_EQ(Reports(server), 0u) << "the result panel reports nothing";

    ASSERT_TRUE(Click(view->btn_result_back));
    EXPECT_TRUE(Active(view->trs_settle));
    EXPECT_FALSE(Active(view->trs_result));
    // The gold plate is shown in a random battle, but without its doubling icon.
    EXPECT_TRUE(Active(view->trs_double));
    EXPECT_FALSE(Active(view->img_double_icon));
    EXPECT_TRUE(Active(view->img_victory));
    EXPECT_FALSE(Active(view->img_lose));
    EXPECT_FALSE(Active(view->Fireworks)) << "fourth place wins without fireworks";
    EXPECT_EQ(TextOf(view->txt_gold_double), "10");
    EXPECT_EQ(TextOf(view->txt_score_count), "-20");
    EXPECT_TRUE(Active(view->btn_reset_play));

    // Podium: the first three in total order with the first three score entries.
    EXPECT_EQ(TextOf(view->txt_kemp_name), "P0");
    // The podium prints the change without a plus sign, unlike the result panel, which would show
    // +15.
    EXPECT_EQ(TextOf(view->txt_kemp_score), "15");
    EXPECT_EQ(TextOf(view->txt_runner_up_name), "P1");
    EXPECT_EQ(TextOf(view->txt_runner_up_score), "0");
    EXPECT_EQ(TextOf(view->txt_third_name), "P2");
    EXPECT_EQ(TextOf(view->txt_third_name_score), "-10");
    // Rows from the fourth place: the local player's row offers no friend request.
    ASSERT_EQ(view->items.size(), 2u);
    EXPECT_EQ(TextOf(view->items[0]->txt_level_text), "4");
    EXPECT_EQ(TextOf(view->items[0]->txt_player_name), "Me");
    EXPECT_FALSE(Active(view->items[0]->btn_itemadd));
    // Fifth place takes the fifth entry of the count list.
    EXPECT_EQ(TextOf(view->items[1]->txt_score), "-30");
    EXPECT_FALSE(Active(view->items[1]->txt_gold_count));
    EXPECT_TRUE(Active(view->items[1]->btn_itemadd));

    // The report travels on another thread, so its arrival has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return Reports(server) == 1; }));
    // Fourth place supplies the 10 and the -20, and the questions supply the following 10 and 6.
    const std::string want = PlayerUpdateBody(kUid, 0, 10, -20, 10, 6, 1);
    const std::string req = server.Requests().back();
    // The recorded request also holds the request line and headers, so only its tail is compared
    // with the expected body.
    EXPECT_EQ(req.substr(req.size() - want.size()), want);

    // The game's own end after the last question may follow the server's: nothing is reported again.
    EventMgrHelper::Ins().PushEvent(EventDef::PKEnd);
    Frames(1, 0.0f);
    EXPECT_TRUE(Active(view->trs_settle));
    // Entering the detailed settlement again by a direct call must not report either.
    view->ShowSettle();
    PlayerManager::Ins().GetPlayer().InquirePlayerInfo();  // a later request to wait for
    // The absence of a second report cannot be waited for, so the inquiry serves as a marker: the
    // reports are counted once it has arrived as the second request.
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() >= 2; }));
    EXPECT_EQ(Reports(server), 1u);
}

// A friends battle has no payout and no ranking score, so the detailed settlement shows the battle
// totals in the places where a random battle shows score changes.
TEST_F(SettlementTest, FriendsBattleShowsPlacesAndPointsReportsNothingAndGoesBackToTheMenu) {
    RawHttpServer server(RawHttpServer::JsonAnswer(R"({"code":0,"msg":"","data":{"id":7,"name":"Me"}})"));
    UseServer(server);
    Players({40, 30}, 0);
    EndBattle(PlayerState::friendsBattle);
    EXPECT_EQ(TextOf(view->txt_result_place), "1st of 2");
    EXPECT_EQ(TextOf(view->txt_result_points), "40");
    // Hidden as a whole, not shown as 0.
    EXPECT_FALSE(Active(view->trs_result_gold));
    ASSERT_TRUE(Click(view->btn_result_back));
    // The places with each player's battle points; nothing to pay out or play again.
    EXPECT_TRUE(Active(view->trs_settle));
    EXPECT_EQ(TextOf(view->txt_kemp_score), "40");
    EXPECT_EQ(TextOf(view->txt_runner_up_score), "30");
    EXPECT_EQ(TextOf(view->txt_score_count), "40");
    EXPECT_FALSE(Active(view->trs_double));
    EXPECT_FALSE(Active(view->btn_reset_play));
    ASSERT_TRUE(Click(view->btn_back));

    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Settlement));
    EXPECT_TRUE(stand[ViewDef::Main]->shown);
    ASSERT_TRUE(stand[ViewDef::TopInfo]->shown);
    // The top bar has to come back in the form that belongs to the main menu.
    EXPECT_EQ(*ViewParam<TopType>(stand[ViewDef::TopInfo]->params, 0), TopType::up);
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle);
    // Leaving tells the game server once, with the local player's id.
    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    EXPECT_EQ(I32(Sent(PkServerConst::exitRoom)[0].args.at(0)), kUid);

    PlayerManager::Ins().GetPlayer().InquirePlayerInfo();  // a later request to wait for
    // The inquiry is expected to be the first request of the whole test, so a single arrival is
    // enough before counting the reports.
    ASSERT_TRUE(WaitFor([&] { return !server.Requests().empty(); }));
    EXPECT_EQ(Reports(server), 0u);
}

TEST_F(SettlementTest, LeavingButtonsReturnToIdle) {
    RawHttpServer server(RawHttpServer::JsonAnswer(R"({"code":0,"msg":"","data":{"id":7,"name":"Me"}})"));
    UseServer(server);
    const struct {
        const char* what;
        // A pointer to member lets one loop press a different button of the same view in each
        // case.
        Node* UISettlementView::*button;
        ViewDef opened;
    } cases[] = {
        {"back", &UISettlementView::btn_back, ViewDef::Main},
        {"play again", &UISettlementView::btn_reset_play, ViewDef::RinkRoom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sends pile up over the test, and the check for exactly one exitRoom is meant per case.
        sent.clear();
        ViewManager::Ins().close(c.opened);
        // Cleared by hand as well, so that a true value further down can only come from this
        // case's click.
        stand[c.opened]->shown = false;
        Players({10, 20, 30}, 2);
        EndBattle(PlayerState::mathBattle);
        // Both buttons belong to the detailed settlement, so the result panel has to be left
        // first.
        ASSERT_TRUE(Click(view->btn_result_back));
        ASSERT_TRUE(Click(view->*c.button));
        EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Settlement));
        EXPECT_TRUE(stand[c.opened]->shown);
        EXPECT_EQ(PlayerManager::Ins().GetPlayer().CurrentState(), PlayerState::idle);
        EXPECT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    }
}

TEST_F(SettlementTest, FriendRequestsGoToTheOtherPlayerAndHideTheirButton) {
    RawHttpServer server(RawHttpServer::JsonAnswer(R"({"code":0,"msg":"","data":{"id":7,"name":"Me"}})"));
    UseServer(server);
    // Id 204 is what Players gives index 4. With the totals already in falling order that is fifth
    // place, and so row 1 below the podium.
    friends->friends = {Shared(MakePlayer(204, "P4"))};
    // Six players leave three rows, for the indexes 3, 4 and 5.
    Players({90, 80, 70, 60, 50, 40}, 0);
    EndBattle(PlayerState::mathBattle);
    ASSERT_TRUE(Click(view->btn_result_back));
    EXPECT_FALSE(Active(view->btn_kemp_add)) << "no request to oneself";
    ASSERT_EQ(view->items.size(), 3u);
    EXPECT_FALSE(Active(view->items[1]->btn_itemadd)) << "no request to a friend";

    // The runner-up is index 1, so this request must name 201; row 2 is index 5 and must name 205.
    ASSERT_TRUE(Click(view->btn_runner_add));
    ASSERT_TRUE(Click(view->items[2]->btn_itemadd));
    const auto calls = Sent(PkServerConst::friendInvite);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(I32(calls[0].args.at(0)), kUid);
    EXPECT_EQ(I32(calls[0].args.at(1)), 201);
    EXPECT_EQ(I32(calls[1].args.at(1)), 205);
    // The button goes away with its request, so the same player cannot be asked twice from this
    // screen.
    EXPECT_FALSE(Active(view->btn_runner_add));
    EXPECT_FALSE(Active(view->items[2]->btn_itemadd));
    // Each request says it was sent.
    Frames(1, 0.0f);
    // The notices are events, so they reach floatingTexts only when the frame above has run; one
    // is expected per request.
    EXPECT_EQ(floatingTexts, (std::vector<std::string>(2, "Friend request sent")));
}

TEST_F(SettlementTest, PodiumHidesEmptyPlacesAndCelebratesTheTopThree) {
    RawHttpServer server(RawHttpServer::JsonAnswer(R"({"code":0,"msg":"","data":{"id":7,"name":"Me"}})"));
    UseServer(server);
    // The local player is second with 30 against 60, which is still within the top three, so the
    // fireworks must run.
    Players({30, 60}, 0);
    EndBattle(PlayerState::mathBattle);
    ASSERT_TRUE(Click(view->btn_result_back));
    EXPECT_TRUE(Active(view->img_kemp_icon));
    EXPECT_TRUE(Active(view->img_runner_up_icon));
    EXPECT_FALSE(Active(view->img_third_icon));
    EXPECT_TRUE(Active(view->Fireworks));
    // The view may keep no rows or only hidden ones; both are accepted.
    for (const auto& item : view->items) EXPECT_FALSE(Active(item->entity));
}

TEST_F(SettlementTest, EveryTextTheRoomAndSettlementShowIsInTheTable) {
    // The ids are the constants the two views use themselves, looked up in the table that
    // RoomsTest loads from the packaged texts. A missing text shows up as an empty string, and the
    // failing id is printed.
    const std::int32_t ids[] = {UIWaitingTeamView::kTextLeave,
                                UIWaitingTeamView::kTextNoMate,
                                UIWaitingTeamView::kTextNoFriends,
                                UIWaitingTeamView::kTextPlay,
                                UIWaitingTeamView::kTextInvite,
                                UIWaitingTeamView::kTextStart,
                                UIWaitingTeamView::kTextInviteFriends,
                                UISettlementView::kTextScore,
                                UISettlementView::kTextFriends,
                                UISettlementView::kTextVictory,
                                UISettlementView::kTextDefeat,
                                UISettlementView::kTextBack,
                                UISettlementView::kTextPlayAgain,
                                UISettlementView::kTextContinue,
                                UISettlementView::kTextAdd};
    for (std::int32_t id : ids) EXPECT_FALSE(StrUtils::GetStr(id).empty()) << id;
}

// Both helpers are static, so they are tested without a fixture or an open screen.
TEST(SettlementRules, EntriesAndSigns) {
    // Places count from 1, so 1 reads the first entry and 3 the last of three.
    EXPECT_EQ(UISettlementView::Entry("15,0,-10", 1), 15);
    EXPECT_EQ(UISettlementView::Entry("15,0,-10", 3), -10);
    EXPECT_EQ(UISettlementView::Entry("15,0,-10", 4), 0) << "a place past the list reads 0";
    // An empty list behaves like any place past the end.
    EXPECT_EQ(UISettlementView::Entry("", 1), 0);
    EXPECT_EQ(UISettlementView::Signed(15), "+15");
    // Zero has no sign, which is why second place reads "0" in the result panel.
    EXPECT_EQ(UISettlementView::Signed(0), "0");
    EXPECT_EQ(UISettlementView::Signed(-10), "-10");
}

}  // namespace
