/*
 * Shows how a finished battle ended, in two steps that work on the battle model's own player list.
 * Opening the view notes the kind of battle and fills a short result panel for the local player;
 * its back button leads on to the standings, with three podium places and a reused row for each
 * later player. GetPlayerSort has to run first, because it orders that list and writes the ranks
 * which the win test, the rewards and both panels read. A random battle also brings gold and
 * ranking score and is reported once, while a friends' battle shows battle points only.
 */
#include "screens/battle/UISettlementView.h"

#include <algorithm>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/AudioController.h"
#include "app/TimerManager.h"
#include "config/RankingConfig.h"
#include "config/StrUtils.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/PlayerManager.h"
#include "app/EventMgrHelper.h"
#include "screens/battle/BattleTexts.h"
#include "screens/battle/UIbattleModel.h"
#include "screens/progression/FriendsListModel.h"
#include "ui/framework/BaseController.h"
#include "ui/framework/ColorTool.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

using namespace ViewHelpers;

namespace {

constexpr const char* kIconFolder = "Texture/Icon/";
constexpr const char* kFrameFolder = "Texture/IconBox/";
// Task types the settlement advances: every random battle, and every won one.
constexpr std::int32_t kTaskPlayRandom = 2;
constexpr std::int32_t kTaskWinRandom = 3;

Node* Find(Node* root, const char* name) {
    return BaseEuiView::FindChildIn(root, name);
}

// Answers false when the friends controller does not exist or its model has another type, so the
// add button is then offered. The existence test comes before the model is asked for.
bool IsFriend(std::int32_t id) {
    ControllerManager& cm = ControllerManager::Ins();
    if (!cm.isExists(ControllerConst::FriendsUI)) return false;
    auto* fm = dynamic_cast<FriendsListModel*>(cm.getControllerModel(ControllerConst::FriendsUI));
    return fm && fm->IsFriends(id);
}

// The message is pushed right after sending, without waiting for a reply, so it confirms the
// request and not its acceptance.
void SendFriendInvite(std::int32_t otherId) {
    ConnectManager::Ins().Send(PkServerConst::friendInvite, {LocalPlayer().Uid(), otherId});
    // The button goes away: say what happened.
    EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1,
                                    BattleTexts::TextOr(BattleTexts::kRequestSent, "Friend request sent"));
}

// Either the player's own flag or a matching uid is enough, so a list entry that is a separate
// copy of the local player is still recognised.
bool IsLocal(const BattlePlayer& bp) {
    return bp.player.IsSelf() || bp.player.Uid() == LocalPlayer().Uid();
}

}  // namespace

// ---- SettlementItem

SettlementItem::SettlementItem(Node* row) : entity(row) {
    // Children are looked up inside this row only, since the cloned rows all carry the same child
    // names.
    parent = row ? row->parent() : nullptr;
    txt_level_text = Find(row, "txt_level_text");
    txt_player_name = Find(row, "txt_player_name");
    trs_score = Find(row, "trs_score");
    txt_score = Find(row, "txt_score");
    txt_gold_count = Find(row, "txt_gold_count");
    img_player_icon = Find(row, "img_player_icon");
    btn_itemadd = Find(row, "btn_itemadd");
    img_itemAvater = Find(row, "img_itemAvater");
    img_row_self = Find(row, "img_row_self");
    SetCaption(btn_itemadd, StrUtils::GetStr(UISettlementView::kTextAdd));
    // Rows are reused: the handler reads the row's current player when it runs.
    OnClick(btn_itemadd, [this] {
        ClickSound();
        SendFriendInvite(playerId);
        Show(btn_itemadd, false);
    });
    // A new row stays hidden until UpdateUI gives it a player.
    Show(entity, false);
}

// Fills the row for one player and can be called again for another. bp.rank must already be set by
// GetPlayerSort, and showPoints by the caller, because both decide the number shown.
void SettlementItem::UpdateUI(const BattlePlayer& bp, std::int32_t roomLevel) {
    playerId = bp.player.Uid();
    Show(entity, true);
    level = bp.rank;
    Show(txt_gold_count, false);
    SetText(txt_player_name, bp.player.Name());
    SetText(txt_level_text, std::to_string(level));
    SetImage(img_itemAvater, LoadUtils::GetAvatarBox(bp.player.Fraction()), kFrameFolder);
    SetImage(img_player_icon, bp.player.Icon(), kIconFolder);
    const RankingConfigItem* row = RankingConfig::Get(roomLevel);
    Show(trs_score, true);
    Show(txt_score, true);
    // With showPoints the row gives the battle points; otherwise it gives what the place is worth
    // in the room's count list, so two players sharing a rank show the same value.
    SetText(txt_score, showPoints ? std::to_string(bp.totalScore)
                                  : std::to_string(UISettlementView::Entry(row ? row->count : "", level)));
    SetText(txt_gold_count, std::to_string(UISettlementView::Entry(row ? row->gold : "", level)));
    const bool self = IsLocal(bp);
    Show(img_row_self, self);
    Show(btn_itemadd, !self && !IsFriend(playerId));
}

// ---- UISettlementView

std::int32_t UISettlementView::Entry(const std::string& list, std::int32_t place) {
    // Places count from 1 while the array counts from 0: in a list of 30, 20, 10, place 2 reads
    // index 1 and gives 20. Place 0 and place 4 both give 0, so a place without a reward needs no
    // special case.
    if (place < 1) return 0;
    const std::vector<std::int32_t> v = StrUtils::GetIntArr(list);
    return static_cast<std::size_t>(place) <= v.size() ? v[static_cast<std::size_t>(place) - 1] : 0;
}

std::string UISettlementView::Signed(std::int32_t value) {
    // 12 becomes "+12", while -5 and 0 stay "-5" and "0".
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// In a random battle places 1 to 4 win, whatever the number of players. Otherwise the upper half
// wins, rounded down: of five players places 1 and 2 win, and a lone player does not. The place is
// a shared rank, so tied players win or lose together and more than half of them can win.
bool UISettlementView::IsWin(bool random, std::int32_t place, std::size_t players) {
    if (random) return place < 5;
    return place <= static_cast<std::int32_t>(players / 2);
}

// Finds the highest row whose score the player has reached, and how far they are towards the next
// one. With rows at 0, 100 and 300, a score of 150 reaches the second row with 50 / 200 = 0.25 of
// the way done; 300 or more reaches the last row and reads as full. A score below the first row
// leaves the default result.
UISettlementView::LevelProgress UISettlementView::LevelOf(std::int32_t rankingScore) {
    std::vector<const RankingConfigItem*> rows;
    for (const auto& [id, row] : RankingConfig::configDic) rows.push_back(&row);
    // The loop stops at the first row out of reach, so it needs ascending scores. The pointers
    // refer to rows inside configDic, which stays unchanged here.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->score < b->score; });
    LevelProgress out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->score > rankingScore) break;
        out.level = rows[i]->id;
        if (i + 1 == rows.size()) {
            out.toNext = 1;
        } else {
            const float span = static_cast<float>(rows[i + 1]->score - rows[i]->score);
            // Two rows with equal scores give a span of 0; the test avoids that division, and the
            // next pass moves on to the later row.
            out.toNext = span > 0 ? static_cast<float>(rankingScore - rows[i]->score) / span : 1;
        }
    }
    return out;
}

void UISettlementView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_settlement_item = Need("trs_settlement_item");
    trs_btnPanle = Need("trs_btnPanle");
    trs_reset_play = Need("trs_reset_play");
    btn_reset_play = Need("btn_reset_play");
    trs_back = Need("trs_back");
    btn_back = Need("btn_back");
    trs_addfriend = Need("trs_addfriend");
    btn_addfriends = Need("btn_addfriends");
    trs_double = Need("trs_double");
    btn_double = Need("btn_double");
    txt_gold_double = Need("txt_gold_double");
    img_double_icon = Need("img_double_icon");
    txt_score_str = Need("txt_score_str");
    txt_score_count = Need("txt_score_count");
    img_victory = Need("img_victory");
    img_lose = Need("img_lose");
    trs_icons = Need("trs_icons");
    img_kemp_icon = Need("img_kemp_icon");
    img_kemp_title = Need("img_kemp_title");
    txt_kemp_name = Need("txt_kemp_name");
    btn_kemp = Need("btn_kemp");
    img_kemp_avater = Need("img_kemp_avater");
    btn_kemp_add = Need("btn_kemp_add");
    txt_kemp_score = Need("txt_kemp_score");
    img_runner_up_icon = Need("img_runner_up_icon");
    img_runner_up_title = Need("img_runner_up_title");
    txt_runner_up_name = Need("txt_runner_up_name");
    btn_runner = Need("btn_runner");
    img_runner_avater = Need("img_runner_avater");
    btn_runner_add = Need("btn_runner_add");
    txt_runner_up_score = Need("txt_runner_up_score");
    img_third_icon = Need("img_third_icon");
    img_third_title = Need("img_third_title");
    txt_third_name = Need("txt_third_name");
    btn_third = Need("btn_third");
    img_third_avater = Need("img_third_avater");
    btn_third_add = Need("btn_third_add");
    txt_third_name_score = Need("txt_third_name_score");
    raw_effectImage = Need("raw_effectImage");
    Fireworks = Need("Fireworks");
    trs_settle = Need("trs_settle");
    trs_result = Need("trs_result");
    txt_result_score_str = Need("txt_result_score_str");
    txt_rasult_score_count = Need("txt_rasult_score_count");
    trs_victor = Need("trs_victor");
    trs_failure = Need("trs_failure");
    btn_result_back = Need("btn_result_back");
    txt_result_place = Need("txt_result_place");
    txt_result_points = Need("txt_result_points");
    txt_result_right = Need("txt_result_right");
    trs_result_gold = Need("trs_result_gold");
    txt_result_gold = Need("txt_result_gold");
    trs_result_level = Need("trs_result_level");
    txt_result_level = Need("txt_result_level");
    sli_result_level = Need("sli_result_level");

    // Static captions; one the table lacks keeps the template's text.
    auto caption = [](Node* n, const std::string& s) {
        if (!s.empty()) SetText(n, s);
    };
    const std::string score = StrUtils::GetStr(kTextScore);
    caption(txt_score_str, score);
    caption(txt_result_score_str, score);
    const std::string victory = StrUtils::GetStr(kTextVictory);
    const std::string defeat = StrUtils::GetStr(kTextDefeat);
    caption(Find(trs_victor, "txt_victor"), victory);
    caption(Find(trs_failure, "txt_failure"), defeat);
    caption(Find(img_victory, "txt_victory"), victory);
    caption(Find(img_lose, "txt_lose"), defeat);
    SetCaption(btn_result_back, StrUtils::GetStr(kTextContinue));
    SetCaption(btn_back, StrUtils::GetStr(kTextBack));
    SetCaption(btn_reset_play, StrUtils::GetStr(kTextPlayAgain));
    SetCaption(btn_addfriends, StrUtils::GetStr(kTextFriends));
    const std::string add = StrUtils::GetStr(kTextAdd);
    for (Node* b : {btn_kemp_add, btn_runner_add, btn_third_add}) SetCaption(b, add);
    Show(trs_settlement_item, false);
    caption(Find(trs_result, "txt_result_points_str"), BattleTexts::TextOr(BattleTexts::kBattlePoints, ""));
    caption(Find(trs_result, "txt_result_right_str"), BattleTexts::TextOr(BattleTexts::kRightAnswers, ""));
    caption(Find(trs_result, "txt_result_gold_str"), BattleTexts::TextOr(BattleTexts::kGoldWon, ""));
    // This replaces the general score caption set above, but only when the table has the
    // ranking-score text; otherwise the earlier one stays.
    caption(txt_result_score_str, BattleTexts::TextOr(BattleTexts::kRankingScore, ""));
    // Doubling the gold needs a rewarded advert, which this build has none of: the plate only
    // shows the gold won. A request to play with friends is made from the menu.
    SetInteractable(btn_double, false);
    Show(trs_addfriend, false);

    OnClick(btn_result_back, [this] { OnResultBack(); });
    OnClick(btn_back, [this] { OnBack(); });
    OnClick(btn_reset_play, [this] { OnResetPlay(); });
    OnClick(btn_double, [] { KochavaDemo::SendEvent(KochavaConst::doubleGold); });
    // The numbers are positions in the sorted player list: 0 for the first podium block, 1 for the
    // second, 2 for the third.
    OnClick(btn_kemp_add, [this] { OnPodiumAdd(0); });
    OnClick(btn_runner_add, [this] { OnPodiumAdd(1); });
    OnClick(btn_third_add, [this] { OnPodiumAdd(2); });
}

// The model is looked up on every call and not kept. Null means that the battle controller does
// not exist or has another model type, so each caller has to test the result.
UIbattleModel* UISettlementView::Battle() const {
    ControllerManager& cm = ControllerManager::Ins();
    if (!cm.isExists(ControllerConst::BattleUI)) return nullptr;
    return dynamic_cast<UIbattleModel*>(cm.getControllerModel(ControllerConst::BattleUI));
}

// Picks the reward list of the room the battle was played in: gold for true, ranking score for
// false. Entry then takes the value for one place. Without a battle or a table row the list is
// empty.
std::string UISettlementView::RankList(bool gold) const {
    const UIbattleModel* b = Battle();
    const RankingConfigItem* row = b ? RankingConfig::Get(b->roomLevel) : nullptr;
    if (!row) return {};
    return gold ? row->gold : row->count;
}

// Sorts the battle model's list in place, best score first, and writes rank and index into it; the
// podium and rows later rely on that order. Ties share a rank and the next score takes the
// following number: 50, 50, 30 gives ranks 1, 1, 2 and indexes 0, 1, 2. The stable sort keeps tied
// players in their previous order.
void UISettlementView::GetPlayerSort() {
    // This value stays when there is no battle model or the local player is not in the list.
    sort = 1;
    currentsort = 0;
    UIbattleModel* b = Battle();
    if (!b) return;
    auto& list = b->playerlist;
    std::stable_sort(list.begin(), list.end(), [](const BattlePlayer& x, const BattlePlayer& y) {
        return x.totalScore > y.totalScore;
    });
    const std::int32_t uid = LocalPlayer().Uid();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The first entry has no predecessor, so the index test must come before the comparison.
        if (i == 0 || list[i].totalScore != list[i - 1].totalScore) ++currentsort;
        list[i].rank = currentsort;
        list[i].index = static_cast<std::int32_t>(i);
    }
    for (const BattlePlayer& bp : list)
        if (bp.player.Uid() == uid) {
            sort = bp.rank;
            break;
        }
}

void UISettlementView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    reported = false;
    // The kind of battle is kept for as long as the view is open, because the leaving handlers set
    // the player's state to idle.
    random_ = LocalPlayer().CurrentState() == PlayerState::mathBattle;
    ShowResult();
}

void UISettlementView::ShowResult() {
    Show(trs_settle, false);
    Show(trs_result, true);
    Show(Fireworks, false);
    // This must come before everything below: sort, the win test and PlaceShared all depend on the
    // fresh ranks.
    GetPlayerSort();
    const UIbattleModel* b = Battle();
    won_ = IsWin(random_, sort, b ? b->playerlist.size() : 0);
    Show(txt_result_score_str, random_);
    Show(txt_rasult_score_count, random_);
    // Read for both kinds of battle, but shown and used for the level bar only when random_ is
    // set.
    const std::int32_t scores = Entry(RankList(false), sort);
    if (random_) SetText(txt_rasult_score_count, Signed(scores));
    Show(trs_victor, won_);
    Show(trs_failure, !won_);

    const std::int32_t players = b ? static_cast<std::int32_t>(b->playerlist.size()) : 0;
    SetText(txt_result_place, BattleTexts::PlaceOf(sort, players, PlaceShared(sort)));
    UIbattleModel* battle = Battle();
    const BattlePlayer* local = battle ? battle->LocalPlayer() : nullptr;
    std::int32_t right = 0;
    std::int32_t shown = 0;
    if (local) {
        shown = static_cast<std::int32_t>(local->topics.size());
        // Counts the local player's topics marked correct; 7 correct out of 10 topics is shown as
        // "7 / 10".
        right = static_cast<std::int32_t>(
            std::count_if(local->topics.begin(), local->topics.end(), [](const Topic& t) { return t.correct; }));
    }
    SetText(txt_result_points, std::to_string(local ? local->totalScore : 0));
    SetText(txt_result_right, std::to_string(right) + " / " + std::to_string(shown));
    Show(trs_result_gold, random_);
    if (random_) SetText(txt_result_gold, std::to_string(Entry(RankList(true), sort)));
    // The level bar only when this battle's score change moves the player to another level.
    const std::int32_t before = LocalPlayer().Fraction();
    // The battle's change is added by hand, since ShowSettle passes it to AddingData only later.
    // With rows at 0, 100 and 300, a score of 95 plus 10 moves from the first row to the second,
    // and the bar stands at 5 / 200.
    const LevelProgress was = LevelOf(before);
    const LevelProgress now = LevelOf(before + scores);
    // Inequality covers a fall as well as a rise, so a lost battle can show the bar too.
    const bool moved = random_ && now.level != was.level && now.level > 0;
    Show(trs_result_level, moved);
    if (moved) {
        SetText(txt_result_level, BattleTexts::Fill(BattleTexts::TextOr(BattleTexts::kLevelOf, "Level {0}"),
                                                    {std::to_string(now.level)}));
        SetSlider(sli_result_level, now.toNext);
    }
}

// Depends on the ranks written by GetPlayerSort. The count has to exceed 1 because the player
// holding the place is counted as well.
bool UISettlementView::PlaceShared(std::int32_t place) const {
    const UIbattleModel* b = Battle();
    if (!b) return false;
    return std::count_if(b->playerlist.begin(), b->playerlist.end(),
                         [place](const BattlePlayer& bp) { return bp.rank == place; }) > 1;
}

// Leads from the result panel to the standings. A random battle goes through ShowSettle, which
// also reports it; a friends' battle is filled in here and reports nothing.
void UISettlementView::OnResultBack() {
    if (random_) {
        ShowSettle();
        return;
    }
    // A friends' battle shows the same places and points, without gold, score or report.
    Show(trs_settle, true);
    Show(trs_result, false);
    Show(trs_double, false);
    Show(btn_reset_play, false);
    Show(img_victory, won_);
    Show(img_lose, !won_);
    // The test uses the shared rank, not the list position: scores 50, 50, 40, 30 have ranks 1, 1,
    // 2, 3, so all four of these players would see the fireworks.
    Show(Fireworks, sort >= 1 && sort <= 3);
    UIbattleModel* battle = Battle();
    const BattlePlayer* local = battle ? battle->LocalPlayer() : nullptr;
    if (const std::string points = BattleTexts::TextOr(BattleTexts::kBattlePoints, ""); !points.empty())
        SetText(txt_score_str, points);
    SetText(txt_score_count, std::to_string(local ? local->totalScore : 0));
    ShowPlaces();
}

// Fills the standings of a random battle and sends its report. It shows again the gold plate and
// play-again button that a friends' battle hides, since the same nodes serve both.
void UISettlementView::ShowSettle() {
    Show(trs_settle, true);
    Show(trs_double, true);
    Show(trs_result, false);
    Show(img_double_icon, false);
    Show(img_victory, won_);
    Show(img_lose, !won_);
    Show(Fireworks, sort >= 1 && sort <= 3);

    const std::int32_t coins = Entry(RankList(true), sort);
    const std::int32_t scores = Entry(RankList(false), sort);
    SetText(txt_score_count, Signed(scores));
    SetText(txt_gold_double, std::to_string(coins));

    UIbattleModel* b = Battle();
    std::int32_t answerCount = 0;
    std::int32_t correctCount = 0;
    if (BattlePlayer* local = b ? b->LocalPlayer() : nullptr) {
        answerCount = static_cast<std::int32_t>(local->topics.size());
        correctCount = static_cast<std::int32_t>(std::count_if(local->topics.begin(), local->topics.end(),
                                                               [](const Topic& t) { return t.correct; }));
    }
    // One report per battle, however often the panel is reached.
    if (!reported) {
        // Only open clears this flag, so reaching the panel again redraws it without counting the
        // tasks, gold or score twice.
        reported = true;
        Player& self = LocalPlayer();
        if (won_) {
            self.SubmitMission(kTaskWinRandom, 1);
            AudioController::Ins().PlayEffect("victory");
        }
        // The gold and score passed on are the same values shown above. A won battle advances both
        // tasks by one, a lost one only kTaskPlayRandom.
        self.AddingData(0, coins, scores, answerCount, correctCount, won_ ? 1 : 0);
        self.SubmitMission(kTaskPlayRandom, 1);
    }
    Show(btn_reset_play, true);
    // Written on each call because a friends' battle may have left its battle-points caption in
    // this node.
    if (const std::string score = StrUtils::GetStr(kTextScore); !score.empty()) SetText(txt_score_str, score);
    ShowPlaces();

    // The callback captures nothing from the view, so it does not depend on the view's state when
    // it runs.
    TimerManager::Ins().SetOnceTimer(0, [] { AudioController::Ins().BGMReplay(); });
}

// Spreads the sorted list over the screen: positions 0 to 2 go to the podium, the rest to the
// rows. It must follow GetPlayerSort, or the blocks would show the wrong players.
void UISettlementView::ShowPlaces() {
    const UIbattleModel* b = Battle();
    const std::string counts = RankList(false);
    ShowPodium({img_kemp_icon, txt_kemp_name, btn_kemp, img_kemp_avater, btn_kemp_add, txt_kemp_score}, 0,
               counts);
    ShowPodium({img_runner_up_icon, txt_runner_up_name, btn_runner, img_runner_avater, btn_runner_add,
                txt_runner_up_score},
               1, counts);
    ShowPodium(
        {img_third_icon, txt_third_name, btn_third, img_third_avater, btn_third_add, txt_third_name_score}, 2,
        counts);
    ShowRows(b ? b->roomLevel : 0);
}

// position is an index into the sorted list, not a rank, so two players tied for first fill the
// first two blocks. With only two players the third block is hidden and its other nodes are left
// untouched.
void UISettlementView::ShowPodium(const Podium& slot, std::size_t position, const std::string& countList) {
    const UIbattleModel* b = Battle();
    const BattlePlayer* bp = b && position < b->playerlist.size() ? &b->playerlist[position] : nullptr;
    Show(slot.block, bp != nullptr);
    if (!bp) return;
    SetText(slot.name, bp->player.Name());
    SetImage(slot.portrait, bp->player.Icon(), kIconFolder);
    SetImage(slot.frame, bp->player.GetAvatarBox(), kFrameFolder);
    const bool self = IsLocal(*bp);
    Show(slot.add, !self);
    // Each player shows what their own place is worth: two tied first both show the first's.
    SetText(slot.score, random_ ? std::to_string(Entry(countList, bp->rank)) : std::to_string(bp->totalScore));
    // The local player's name stands out on the podium.
    if (Text* name = slot.name ? slot.name->Get<Text>() : nullptr)
        name->color = self ? ColorTool::GetColor(ColorTool::yellow1) : Color{};
}

// Fills one row per player from the fourth on. Rows made for earlier battles are hidden first and
// then reused, so new ones are cloned only when a battle has more players than before. Six players
// need rows 0 to 2.
void UISettlementView::ShowRows(std::int32_t roomLevel) {
    Show(trs_settlement_item, false);
    for (auto& item : items) Show(item->entity, false);
    const UIbattleModel* b = Battle();
    if (!b) return;
    for (std::size_t i = 3; i < b->playerlist.size(); ++i) {
        const std::size_t r = i - 3;
        // r grows by one each time, so it is never more than one past the existing rows and a
        // single new row is enough.
        if (r == items.size()) {
            if (!trs_settlement_item || !trs_Content) break;
            Node* row = trs_Content->AddChild(trs_settlement_item->Clone());
            row->localScale = Vec2{1, 1};
            // A name of its own, so the automation channel can tell the copies apart.
            row->SetName(trs_settlement_item->name() + std::to_string(r + 1));
            // The row's click handler captures the item's address. Holding the item by unique_ptr
            // keeps that address fixed when the vector grows.
            items.push_back(std::make_unique<SettlementItem>(row));
        }
        // Set before UpdateUI, which reads it to choose between points and reward.
        items[r]->showPoints = !random_;
        items[r]->UpdateUI(b->playerlist[i], roomLevel);
    }
    std::vector<Node*> shown;
    // Only visible rows are stacked, so rows left over from a larger battle take up no space.
    for (auto& item : items)
        if (item->entity->activeSelf()) shown.push_back(item->entity);
    StackRows(trs_Content, shown);
}

// position must be 0, 1 or 2, in the order of the button array below. The player is read from the
// sorted list at the moment of the click, and the button is then hidden until ShowPodium fills the
// block again.
void UISettlementView::OnPodiumAdd(std::size_t position) {
    const UIbattleModel* b = Battle();
    if (!b || position >= b->playerlist.size()) return;
    ClickSound();
    SendFriendInvite(b->playerlist[position].player.Uid());
    Node* buttons[] = {btn_kemp_add, btn_runner_add, btn_third_add};
    Show(buttons[position], false);
}

// Puts the menu and its top bar back before closing this view, then tells the server that the
// player has left the room and marks them idle.
void UISettlementView::LeaveToMain() {
    ViewManager& vm = ViewManager::Ins();
    vm.open(ViewDef::Main);
    vm.open(ViewDef::TopInfo, ViewParams{TopType::up});
    vm.close(ViewDef::Settlement);
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {LocalPlayer().Uid()});
    LocalPlayer().SetCurrentState(PlayerState::idle);
}

void UISettlementView::OnBack() {
    ClickSound();
    LeaveToMain();
}

void UISettlementView::OnResetPlay() {
    ClickSound();
    KochavaDemo::SendEvent(KochavaConst::resetBattle);
    // A friends' battle stops here, with only the sound and the analytics event done. A random one
    // leaves the room and returns to the ranked-room list, where the player picks a room again; no
    // new search starts by itself.
    if (!random_) return;
    ViewManager::Ins().close(ViewDef::Settlement);
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {LocalPlayer().Uid()});
    LocalPlayer().SetCurrentState(PlayerState::idle);
    ViewManager::Ins().open(ViewDef::RinkRoom);
}
