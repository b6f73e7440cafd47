// The ranked-room list and the search: entries and their locks, the entry checks, rivals
// arriving and leaving, the give-up prompt and the full-room count-down.
#include <gtest/gtest.h>

#include "BattleTestEnv.h"
#include "config/StrUtils.h"
#include "game/PkServerConst.h"
#include "ui/framework/ColorTool.h"

namespace {

// These tests drive the ranked-room list and the search screen through button clicks, pushed
// events and stepped frames, then read the shown texts, the models and the captured sends. Room
// membership arrives as complete UpdatePkList lists, from which the search screen works out who
// came and who left. Events take effect only when a frame runs, so a push or a click that raises
// one is followed by Frames before its result is checked. Prompts land in a fake view whose stored
// action a test runs itself to give the player's answer.
class MatchingTest : public BattleTest {
  protected:
    // An entry without a name stands for a real player, who stays hidden in these tests because no
    // profile arrives; a named one is treated as a robot and shown at once.
    static RpcPlayer Rpc(std::int32_t id, const std::string& name = "") {
        RpcPlayer p;
        p.Id = id;
        p.Name = name;
        return p;
    }
    // Names shown in the rival slots, in slot order ("" for a hidden slot left out).
    std::vector<std::string> ShownRivals() const {
        std::vector<std::string> out;
        for (const auto& item : find->view->items)
            if (item->entity->activeSelf()) out.push_back(TextOf(item->nameTxt));
        // Sorting lets a test compare names without depending on which slot each rival was given.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The state is set before opening because giving up depends on it: the same action that leaves
    // from randommatch does nothing during mathBattle.
    void StartSearch(int level = 2) {
        PlayerManager::Ins().GetPlayer().currentState = PlayerState::randommatch;
        ViewManager::Ins().open(ViewDef::RomFind, {level});
    }
    // Each call passes the whole room, not a change to it, so a player leaves by being absent from
    // the next list.
    void RoomList(std::vector<RpcPlayer> players) {
        Push(EventDef::UpdatePkList, std::move(players), std::int32_t{0});
        Frames(2);  // the list, then the AddPlayer / RemovePlayer it raised
    }
};

TEST_F(MatchingTest, RankedEntriesShowTheirLevelAndLockBelowItsScore) {
    Player& self = PlayerManager::Ins().GetPlayer();
    // Score and gold are set before the list opens, so the first check covers what opening alone
    // displays; a later change is announced with AttributeChange.
    self.fraction = 100;
    self.gold = 1234;
    ViewManager::Ins().open(ViewDef::RinkRoom);
    auto& rankeds = rooms->view->rankeds;
    ASSERT_EQ(rankeds.size(), RankingConfig::configDic.size());
    EXPECT_EQ(TextOf(rooms->view->txt_gold_count), "1234");
    const RankedItem& first = *rankeds[0];
    EXPECT_EQ(TextOf(first.txt_bronze_name), StrUtils::GetStr(101));
    EXPECT_EQ(TextOf(first.txt_bronze_count), "10");
    EXPECT_EQ(TextOf(first.txt_demand_count), "0P");
    EXPECT_EQ(TextOf(first.txt_hight_count), "30G");
    EXPECT_EQ(TextOf(first.txt_demand_str), StrUtils::GetStr(79));
    EXPECT_EQ(TextOf(first.txt_hight_str), StrUtils::GetStr(78));
    EXPECT_EQ(first.btn_bronze_icon->Get<Image>()->sprite, "Texture/room/room1");
    const Color bg3 = rankeds[2]->Img_bg_bg->Get<Image>()->color, want3 = ColorTool::GetColor("#056F9F");
    EXPECT_TRUE(bg3.r == want3.r && bg3.g == want3.g && bg3.b == want3.b);

    // Reads the lock state of each entry from its grey overlay, and checks that the background and
    // the button agree with it, so an entry cannot look locked yet stay clickable.
    auto locks = [&] {
        std::vector<bool> out;
        for (auto& r : rankeds) {
            const bool locked = r->img_gray->activeSelf();
            EXPECT_EQ(r->Img_bg_bg->activeSelf(), !locked);
            EXPECT_EQ(r->btn_bronze->Get<Button>()->interactable, !locked);
            out.push_back(locked);
        }
        return out;
    };
    // Level 2 needs exactly 100: unlocked.
    EXPECT_EQ(locks(), (std::vector<bool>{false, false, true, true, true, true}));
    // A locked room says what it needs; an open one shows no lock.
    EXPECT_TRUE(rankeds[2]->txt_lock_reason->IsVisible());
    EXPECT_EQ(TextOf(rankeds[2]->txt_lock_reason),
              "Needs " + std::to_string(rankeds[2]->config.score) + " ranking score");
    EXPECT_FALSE(rankeds[0]->txt_lock_reason->IsVisible());
    // The list stays open while the score rises from 100 to 300, so the third entry has to unlock
    // through the event alone.
    self.fraction = 300;
    Push(EventDef::AttributeChange);
    Frames(1);
    EXPECT_EQ(locks(), (std::vector<bool>{false, false, false, true, true, true}));
    // Entries stand one under another inside the scroll content.
    EXPECT_GT(rankeds[0]->entity->localPosition.y, rankeds[1]->entity->localPosition.y);
}

// The case with neither strength nor gold expects text 58, the same as the case lacking only
// strength, which fixes the order of the checks. With a fee of 10, 9 gold is refused and exactly
// 10 is enough.
TEST_F(MatchingTest, EntryChecksStrengthThenGoldAndPaysOnlyWhenIdle) {
    const struct {
        const char* what;
        PlayerState state;
        int strength, gold;
        int floatingText;  // 0: none
        bool pays;
    } cases[] = {
        {"no strength, enough gold", PlayerState::idle, 0, 100, 58, false},
        {"no strength, no gold", PlayerState::idle, 0, 0, 58, false},
        {"gold below the fee", PlayerState::idle, 3, 9, 57, false},
        {"not idle", PlayerState::friendsMatch, 3, 100, 0, false},
        {"gold equal to the fee", PlayerState::idle, 3, 10, 0, true},
    };
    ViewManager::Ins().open(ViewDef::RinkRoom);
    RankedItem& level1 = *rooms->view->rankeds[0];  // fee 10
    for (const auto& c : cases) {
        Player& self = PlayerManager::Ins().GetPlayer();
        self.currentState = c.state;
        self.physicalstrength = c.strength;
        self.gold = c.gold;
        floatingTexts.clear();
        // The pending mark is static and outlives a click, so it is put back to -1, meaning no
        // payment under way, before each case.
        RankedItem::paymentPendingUntil = -1;
        level1.btn_bronze->Get<Button>()->Click();
        Frames(1);
        if (c.floatingText)
            EXPECT_EQ(floatingTexts, std::vector<std::string>{StrUtils::GetStr(c.floatingText)}) << c.what;
        else
            EXPECT_TRUE(floatingTexts.empty()) << c.what;
        EXPECT_EQ(RankedItem::paymentPendingUntil >= 0, c.pays) << c.what;
        EXPECT_EQ(self.currentState, c.state) << c.what << ": the state waits for the service";
        // Even the paying case sends no matchingRoom message at this point: the click has only
        // started the payment.
        EXPECT_TRUE(Sent(PkServerConst::matchingRoom).empty()) << c.what;
    }
}

TEST_F(MatchingTest, RankedListBackLeavesForTheMenu) {
    ViewManager::Ins().open(ViewDef::RinkRoom);
    rooms->view->btn_back->Get<Button>()->Click();
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::RinkRoom));
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().currentState, PlayerState::idle);
    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
}

TEST_F(MatchingTest, RivalsArriveLeaveAndAreNeverShownTwice) {
    StartSearch();
    EXPECT_EQ(TextOf(find->view->txt_search), StrUtils::GetStr(440));
    EXPECT_EQ(TextOf(find->view->txt_kemp_name), "me");
    RoomList({Rpc(kUid)});
    EXPECT_TRUE(ShownRivals().empty()) << "only the local player";

    RoomList({Rpc(kUid), Rpc(7, "Robo"), Rpc(8)});
    EXPECT_EQ(ShownRivals(), std::vector<std::string>{"Robo"})
        << "a robot at once; a real player after the profile";
    // The count covers the local player, the robot and the real player still waiting for a
    // profile, while pkList holds just the robot.
    EXPECT_EQ(find->mModel->playerCount, 3);
    const auto& robot = find->mModel->pkList.at(0);
    EXPECT_EQ(robot->fraction, RankingConfig::Get(2)->score) << "a robot plays at the room's score";

    // Repeating an identical list must add neither a second slot nor a second pkList entry.
    RoomList({Rpc(kUid), Rpc(7, "Robo"), Rpc(8)});
    EXPECT_EQ(ShownRivals(), std::vector<std::string>{"Robo"});
    EXPECT_EQ(find->mModel->pkList.size(), 1u);

    RoomList({Rpc(kUid), Rpc(8)});
    EXPECT_TRUE(ShownRivals().empty()) << "the robot left";
    EXPECT_TRUE(find->mModel->pkList.empty());

    // Lists after backing out change nothing.
    find->view->GiveUp();
    RoomList({Rpc(kUid), Rpc(9, "Late")});
    EXPECT_TRUE(ShownRivals().empty());
}

// The player counts include the local player, so the limit lies between three rivals, which brings
// the prompt, and four, which does not.
TEST_F(MatchingTest, GiveUpPromptComesAfterFortySecondsWithFewPlayersOnceThenAfterAMinute) {
    const struct {
        int players;
        bool prompts;
    } cases[] = {{4, true}, {5, false}};
    for (const auto& c : cases) {
        prompt->opens = 0;
        StartSearch();
        std::vector<RpcPlayer> list{Rpc(kUid)};
        for (int i = 1; i < c.players; ++i) list.push_back(Rpc(100 + i, "bot"));
        RoomList(list);
        // 390 frames of 0.1 s make 39 s, just short of the first prompt; the next 130 frames bring
        // the search to 52 s, past it but well before a repeat.
        Frames(39 * 10, 0.1f);
        EXPECT_EQ(prompt->opens, 0) << c.players;
        Frames(13 * 10, 0.1f);  // 52 s
        if (c.prompts) {
            EXPECT_EQ(prompt->opens, 1) << "asked once";
            ASSERT_NE(prompt->Tips(), nullptr);
            // The question, and what leaving costs.
            EXPECT_EQ(prompt->Tips()->text.rfind(StrUtils::GetStr(93), 0), 0u) << prompt->Tips()->text;
            EXPECT_NE(prompt->Tips()->text.find("entry fee"), std::string::npos) << prompt->Tips()->text;
            // Kept waiting: the prompt was answered no; asked again a minute after it opened.
            ViewManager::Ins().close(ViewDef::CommonPrompt);
            // Working back from nextAsk gives the second the prompt really opened, so small frame
            // rounding does not matter. If it opened at 40, the checks below fall at 99, with
            // still one prompt, and at 100, with two.
            const int asked = find->view->nextAsk - UIRandomFindView::kAskAgainAfter;  // when it opened
            ASSERT_TRUE(RunUntil([&] { return find->view->Timing == asked + 59; }, 80, 0.1f));
            EXPECT_EQ(prompt->opens, 1);
            ASSERT_TRUE(RunUntil([&] { return find->view->Timing == asked + 60; }, 3, 0.1f));
            EXPECT_EQ(prompt->opens, 2);
        } else {
            EXPECT_EQ(prompt->opens, 0) << c.players;
        }
        // Giving up ends this search before the next case starts its own, and the prompt is closed
        // so that it can open afresh.
        find->view->GiveUp();
        ViewManager::Ins().close(ViewDef::CommonPrompt);
    }
}

TEST_F(MatchingTest, BackAsksFirstAndSaysWhatLeavingCosts) {
    StartSearch();
    prompt->opens = 0;
    ASSERT_TRUE(find->view->btn_back->Get<Button>()->Click());
    EXPECT_EQ(prompt->opens, 1);
    EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::RomFind)) << "nothing left before the answer";
    EXPECT_TRUE(Sent(PkServerConst::exitRoom).empty());
    ASSERT_NE(prompt->Tips(), nullptr);
    EXPECT_NE(prompt->Tips()->text.find("entry fee"), std::string::npos) << prompt->Tips()->text;
    // Running the stored action stands for confirming the prompt; only then may the screen close
    // and exitRoom be sent.
    prompt->Tips()->entAction();
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::RomFind));
    EXPECT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
}

TEST_F(MatchingTest, SearchCountsThePlayersAndSaysWhenTheMatchIsFound) {
    StartSearch();
    // The local player is counted before any room list has arrived.
    EXPECT_EQ(TextOf(find->view->txt_players), "1 / 8");
    RoomList({Rpc(kUid), Rpc(201, "a"), Rpc(202, "b"), Rpc(203, "c"), Rpc(204, "d")});
    EXPECT_EQ(TextOf(find->view->txt_players), "5 / 8");
    EXPECT_FALSE(find->view->txt_match_found->activeSelf());
    std::vector<RpcPlayer> full{Rpc(kUid)};
    for (int i = 1; i < 8; ++i) full.push_back(Rpc(200 + i, "bot" + std::to_string(i)));
    RoomList(full);
    EXPECT_EQ(TextOf(find->view->txt_players), "8 / 8");
    ASSERT_TRUE(find->view->txt_match_found->activeSelf());
    EXPECT_FALSE(find->view->txt_search->activeSelf());
    EXPECT_EQ(TextOf(find->view->txt_match_found), "Match found \xE2\x80\x94 starting in 3");
    // Waiting on the timer value rather than on a fixed number of frames ties the text check to
    // the moment the count changes.
    ASSERT_TRUE(RunUntil([&] { return find->view->timer == 2; }, 2, 0.1f));
    EXPECT_EQ(TextOf(find->view->txt_match_found), "Match found \xE2\x80\x94 starting in 2");
}

TEST_F(MatchingTest, GivingUpReturnsToTheRankedListButNotOutOfABattle) {
    StartSearch();
    ASSERT_TRUE(RunUntil([this] { return prompt->opens > 0; }, 60, 0.1f));
    ASSERT_NE(prompt->Tips(), nullptr);
    // The action is copied so that the same answer can be given twice, first during a battle and
    // then during the search.
    const TipsAction giveUp = prompt->Tips()->entAction;

    PlayerManager::Ins().GetPlayer().currentState = PlayerState::mathBattle;
    giveUp();
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().currentState, PlayerState::mathBattle);
    EXPECT_TRUE(Sent(PkServerConst::exitRoom).empty());

    PlayerManager::Ins().GetPlayer().currentState = PlayerState::randommatch;
    giveUp();
    EXPECT_EQ(PlayerManager::Ins().GetPlayer().currentState, PlayerState::idle);
    EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::RomFind));
    EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::RinkRoom));
    // Exactly one send across both calls shows that the answer given during the battle sent
    // nothing.
    ASSERT_EQ(Sent(PkServerConst::exitRoom).size(), 1u);
    const int opens = prompt->opens;
    Frames(30, 0.1f);
    EXPECT_EQ(prompt->opens, opens) << "the search timer stopped";
}

TEST_F(MatchingTest, DotsCycleAndAFullRoomCountsDownFromThree) {
    StartSearch();
    std::vector<std::string> dots;
    for (int s = 0; s < 4; ++s) {
        // Stopping at each whole second in turn yields one sample per change of the dots; the
        // formula below then expects 1 to become 2, 2 to become 3 and 3 to become 1.
        ASSERT_TRUE(RunUntil([&] { return find->view->Timing == s + 1; }, 2, 0.1f));
        dots.push_back(TextOf(find->view->txt_points));
    }
    EXPECT_EQ(dots.size(), 4u);
    // pointCount carries over from earlier openings; the display always cycles 1 -> 2 -> 3 dots.
    for (std::size_t i = 1; i < dots.size(); ++i) EXPECT_EQ(dots[i].size(), dots[i - 1].size() % 3 + 1) << i;

    std::vector<RpcPlayer> full{Rpc(kUid)};
    for (int i = 1; i < 8; ++i) full.push_back(Rpc(200 + i, "bot" + std::to_string(i)));
    RoomList(full);
    // Eight players fill the room, but the local player has no rival slot, so seven names are
    // shown.
    EXPECT_EQ(ShownRivals().size(), 7u);
    EXPECT_TRUE(find->view->trs_ountdown->activeSelf());
    // The list starts with the text already on screen and grows only when the text changes, so it
    // records the sequence without repeats. The 60 frames cover 6 s, longer than the count from
    // three, and would also reveal a text following 0.
    std::vector<std::string> shown{TextOf(find->view->txt_down_time)};
    for (int i = 0; i < 60; ++i) {
        Frames(1, 0.1f);
        if (TextOf(find->view->txt_down_time) != shown.back())
            shown.push_back(TextOf(find->view->txt_down_time));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    // The count-down timer has to be gone once it reaches zero.
    EXPECT_EQ(TimerManager::Ins().GetTimer(TimerID::MatchDown), nullptr);
    EXPECT_GE(Plays("questiondowntime"), 1);
}

}  // namespace
