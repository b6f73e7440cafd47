/*
 * Runs the wait for a random battle: a one-second tick animates the dots and may ask whether to
 * give up, while arriving rivals fill random free slots. Opening resets the screen and empties the
 * model before the tick starts. When the room holds eight players, a second timer shows a
 * count-down from 3. Both give-up prompts lead to one path that leaves the room on the server, and
 * closing the view stops both timers.
 */
#include "screens/battle/UIRandomFindView.h"

#include <algorithm>
#include <random>
#include <string>

#include "app/AudioController.h"
#include "app/TimerManager.h"
#include "config/StrUtils.h"
#include "engine/DebugLog.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/PlayerManager.h"
#include "config/RankingConfig.h"
#include "screens/battle/BattleTexts.h"
#include "screens/battle/UIRandomFindModel.h"
#include "ui/framework/BaseController.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

using namespace ViewHelpers;

namespace {

constexpr int kSearchText = 440;  // "Searching"

std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

}  // namespace

void UIRandomFindView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    raw_animation = Need("raw_animation");
    img_player_icon = Need("img_player_icon");
    // The own block's nodes: the rival slots carry nodes of the same names.
    img_kemp_icon_new = img_player_icon ? FindChildIn(img_player_icon, "img_kemp_icon_new") : nullptr;
    img_kemp_avater = img_player_icon ? FindChildIn(img_player_icon, "img_kemp_avater") : nullptr;
    txt_kemp_name = img_player_icon ? FindChildIn(img_player_icon, "txt_kemp_name") : nullptr;
    trs_rival_points = Need("trs_rival_points");
    txt_points = Need("txt_points");
    txt_search = Need("txt_search");
    btn_back = Need("btn_back");
    trs_ountdown = Need("trs_ountdown");
    img_progress = Need("img_progress");
    img_ount_bg = Need("img_ount_bg");
    txt_down_time = Need("txt_down_time");
    txt_players = Need("txt_players");
    txt_match_found = Need("txt_match_found");

    // Set before the click handler is bound, since Weak callbacks reach the view through it.
    self_ = std::make_shared<UIRandomFindView*>(this);
    if (trs_rival_points)
        for (std::size_t i = 0; i < trs_rival_points->ChildCount(); ++i)
            items.push_back(std::make_unique<IconItem>(trs_rival_points->Child(i), trs_rival_points));
    OnClick(btn_back, Weak([](UIRandomFindView& v) { v.OnBackClick(); }));
}

// Null without a controller; callers then show one player and a fee of 0. The cast is unchecked,
// so the controller must own a UIRandomFindModel.
UIRandomFindModel* UIRandomFindView::Model() const {
    return controller ? static_cast<UIRandomFindModel*>(controller->getModel()) : nullptr;
}

void UIRandomFindView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    // Clearing the model in here leaves roomLevel alone, so when the caller passes no int as its
    // first parameter, the level of the previous search stays in force.
    UpdateUI();
    if (UIRandomFindModel* m = Model())
        if (const int* level = ViewParam<int>(CallerParams(args), 0)) m->roomLevel = *level;
}

void UIRandomFindView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    TimerManager::Ins().KillTimer(TimerID::InSearch);
    TimerManager::Ins().KillTimer(TimerID::MatchDown);
}

void UIRandomFindView::UpdateUI() {
    Timing = 0;
    nextAsk = kFirstAsk;
    Show(txt_match_found, false);
    Show(txt_search, true);
    Show(txt_points, true);
    if (trs_ountdown) trs_ountdown->SetActive(false);
    const Player& self = PlayerManager::Ins().GetPlayer();
    if (img_kemp_icon_new) LoadUtils::SetImage(self.icon, img_kemp_icon_new->Get<Image>(), "Texture/Icon/");
    if (img_kemp_avater)
        LoadUtils::SetImage(self.GetAvatarBox(), img_kemp_avater->Get<Image>(), "Texture/IconBox/");
    SetText(txt_kemp_name, self.name);
    SetText(txt_search, StrUtils::GetStr(kSearchText));
    // Slots and model are emptied before ShowPlayerCount, which then reads a count of 0 and shows
    // 1.
    for (auto& item : items) item->Hide();
    if (UIRandomFindModel* m = Model()) m->Clear();
    ShowPlayerCount();
    TimerManager& tm = TimerManager::Ins();
    tm.KillTimer(TimerID::InSearch);
    tm.SetTimer(TimerID::InSearch, 1000, Weak([](UIRandomFindView& v) { v.InSearchTick(); }));
}

void UIRandomFindView::InSearchTick() {
    ++Timing;
    ++pointCount;
    const UIRandomFindModel* m = Model();
    // Asks once; a player who keeps waiting is asked again only a minute later.
    if (m && Timing >= nextAsk && m->playerCount <= 4 && !ViewManager::Ins().isShow(ViewDef::CommonPrompt)) {
        // Moved on only when the prompt really opens. If another common prompt is up, the question
        // stays due and comes on the first later tick that finds at most four players.
        nextAsk = Timing + kAskAgainAfter;
        TextTips tips;
        tips.text = GiveUpText(93);
        tips.entAction = Weak([](UIRandomFindView& v) { v.GiveUp(); });
        ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Text, tips});
    }
    // Cycles through one, two and three dots: from 3 the counter reaches 4, which is shown as one
    // dot and set back to 1, so the next tick shows two.
    if (pointCount % 4 != 0) {
        SetText(txt_points, std::string(static_cast<std::size_t>(pointCount), '.'));
    } else {
        SetText(txt_points, ".");
        pointCount = 1;
    }
}

// Puts the question with the given text id above the loss warning. An id of 0, or a text that is
// empty, leaves the warning alone; an unknown room level gives a fee of 0.
std::string UIRandomFindView::GiveUpText(int textId) const {
    const UIRandomFindModel* m = Model();
    const RankingConfigItem* room = m ? RankingConfig::Get(m->roomLevel) : nullptr;
    const std::string loss =
        BattleTexts::Fill(BattleTexts::TextOr(BattleTexts::kLeaveSearchLoss,
                                              "Leave the search? The entry fee ({0} gold) and 1 strength are not returned."),
                          {std::to_string(room ? room->spend : 0)});
    const std::string question = textId > 0 ? StrUtils::GetStr(textId) : std::string();
    return question.empty() ? loss : question + "\n" + loss;
}

void UIRandomFindView::OnBackClick() {
    ClickSound();
    TextTips tips;
    tips.text = GiveUpText(0);
    tips.entAction = Weak([](UIRandomFindView& v) { v.GiveUp(); });
    ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Text, tips});
}

void UIRandomFindView::ShowPlayerCount() {
    const UIRandomFindModel* m = Model();
    // The local player is always in the room, so the count shown is at least 1 even before the
    // first room list arrives.
    const int players = m ? std::max(1, m->playerCount) : 1;
    SetText(txt_players, BattleTexts::Fill(BattleTexts::TextOr(BattleTexts::kCountOf, "{0} / {1}"),
                                           {std::to_string(players), std::to_string(kRoomSize)}));
    const bool full = m && m->playerCount >= kRoomSize;
    Show(txt_match_found, full);
    Show(txt_search, !full);
    Show(txt_points, !full);
    if (full)
        SetText(txt_match_found, BattleTexts::Fill(BattleTexts::TextOr(BattleTexts::kMatchFound,
                                                                       "Match found — starting in {0}"),
                                                   {std::to_string(std::max(0, timer))}));
}

void UIRandomFindView::GiveUp() {
    Player& self = PlayerManager::Ins().GetPlayer();
    // A prompt confirmed after the battle began must not pull the player out of it.
    if (self.currentState != PlayerState::randommatch && self.currentState != PlayerState::idle) return;
    self.currentState = PlayerState::idle;
    ViewManager& vm = ViewManager::Ins();
    vm.close(ViewDef::RomFind);
    ClickSound();
    vm.open(ViewDef::RinkRoom);
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {self.uid});
    TimerManager::Ins().KillTimer(TimerID::InSearch);
}

void UIRandomFindView::AddPlayer(const std::shared_ptr<Player>& player) {
    const UIRandomFindModel* m = Model();
    if (!player) return;
    // The model sets playerCount for the whole list before announcing anyone, so this can hold for
    // several arrivals from one list; each of them starts the count-down again from 3.
    if (m && m->playerCount == 8) {
        timer = 3;
        if (trs_ountdown) trs_ountdown->SetActive(true);
        SetFill(img_ount_bg, 1);
        SetText(txt_down_time, "3");
        AudioController::Ins().PlayEffect("questiondowntime");
        TimerManager& tm = TimerManager::Ins();
        tm.KillTimer(TimerID::MatchDown);
        tm.SetTimer(TimerID::MatchDown, 1000, Weak([](UIRandomFindView& v) { v.MatchDownTick(); }));
    }
    // Comes after the timer is set, because the match-found text includes its value, and before
    // the slot search, so the count is right even when no slot is free.
    ShowPlayerCount();
    std::vector<IconItem*> free;
    for (auto& item : items)
        if (!item->isShow) free.push_back(item.get());
    if (free.empty()) {
        DebugLog::LogWarning("UIRandomFindView: no free slot for player " + std::to_string(player->uid));
        return;
    }
    // Both bounds are inclusive, hence size minus 1; with an empty list that would wrap to a huge
    // index, which the return above prevents.
    std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
    free[pick(Rng())]->UpdateItem(player);
}

void UIRandomFindView::RemovePlayer(int id) {
    for (auto& item : items)
        if (item->player && item->player->uid == id) item->Hide();
    ShowPlayerCount();
}

// From 3, three ticks show 2, 1 and 0 with the ring at 2/3, 1/3 and 0. The fourth takes the timer
// to -1, so it stops the ticking and restores 3 without touching the texts.
void UIRandomFindView::MatchDownTick() {
    --timer;
    if (timer < 0) {
        timer = 3;
        TimerManager::Ins().KillTimer(TimerID::MatchDown);
        return;
    }
    SetText(txt_down_time, std::to_string(timer));
    SetFill(img_ount_bg, static_cast<float>(timer) / 3.0f);
    ShowPlayerCount();
}
