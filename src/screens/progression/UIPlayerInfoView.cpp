/*
 * Builds and drives a three-tab profile for one player. initData makes the entries once from three
 * config tables. Each successful open then picks the player, and ChangeState and UpdateItem fill
 * the header and the medal and ability states. Medal and adornment entries lead to one shared
 * detail panel that trades places with the top bar: opening the panel closes TopInfo, closing it
 * opens TopInfo again. CheckActive is separate from the shown profile and works on the local
 * player's medals.
 */
#include "screens/progression/UIPlayerInfoView.h"

#include <cstdint>
#include <string>

#include "config/AbilityConfig.h"
#include "config/AchievementConfig.h"
#include "config/RankingConfig.h"
#include "config/StrUtils.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

namespace {

constexpr const char* kMedalFolder = "Texture/medal/";
constexpr const char* kFrameFolder = "Texture/IconBox/";
constexpr int kGridColumns = 3;

// A missing scroll node counts as height 0, so the layout in initData can still run without it.
float ViewHeight(const Node* scroll) {
    return scroll ? scroll->EffectiveSize().y : 0;
}

}  // namespace

void UIPlayerInfoView::initUI() {
    BaseEuiView::initUI();
    btn_back = Need("btn_back");
    trs_player = Need("trs_player");
    txt_name = Need("txt_name");
    btn_iconbtn = Need("btn_iconbtn");
    img_avater = Need("img_avater");
    trs_infopanle = Need("trs_infopanle");
    btn_medal_hei = Need("btn_medal_hei");
    txt_medal_hei = Need("txt_medal_hei");
    btn_medal_low = Need("btn_medal_low");
    txt_medal_low = Need("txt_medal_low");
    btn_power_hei = Need("btn_power_hei");
    txt_power_hei = Need("txt_power_hei");
    btn_power_low = Need("btn_power_low");
    txt_power_low = Need("txt_power_low");
    btn_adornment_hei = Need("btn_adornment_hei");
    txt_adornment_hei = Need("txt_adornment_hei");
    btn_adornment_low = Need("btn_adornment_low");
    txt_adornment_low = Need("txt_adornment_low");
    trs_content = Need("trs_content");
    trs_Scroll_medal = Need("trs_Scroll_medal");
    trs_Viewport_medal = Need("trs_Viewport_medal");
    trs_medal_content = Need("trs_medal_content");
    trs_medal_item = Need("trs_medal_item");
    trs_power_content = Need("trs_power_content");
    scr_ScrollView = Need("scr_ScrollView");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_power_item1 = Need("trs_power_item1");
    trs_Scroll_decoration = Need("trs_Scroll_decoration");
    trs_decoration_content = Need("trs_decoration_content");
    trs_decoration_item = Need("trs_decoration_item");
    trs_miaoshu = Need("trs_miaoshu");
    txt_miaoshu_name = Need("txt_miaoshu_name");
    img_miaoshu_icon = Need("img_miaoshu_icon");
    txt_miaoshu = Need("txt_miaoshu");
    btn_bg_back_miaoshu = Need("btn_bg_back_miaoshu");
    btn_miaoshu_back = Need("btn_miaoshu_back");

    // Each tab consists of two nodes, one highlighted and one plain, and only one of them shows at
    // a time. Both need the same caption, so each text id appears twice.
    const struct {
        Node* label;
        int textId;
    } captions[] = {{txt_medal_hei, 9},  {txt_medal_low, 9},      {txt_power_hei, 10},
                    {txt_power_low, 10}, {txt_adornment_hei, 74}, {txt_adornment_low, 74}};
    for (const auto& c : captions) SetText(c.label, StrUtils::GetStr(c.textId));

    // Makes the tap handler for one tab. The inner lambda copies `state`, because it runs long
    // after this outer call has returned.
    auto tab = [this](int state) {
        return [this, state] {
            ClickSound();
            ChangeState(state);
        };
    };
    // The portrait and the highlighted tab are pictures here, not controls: nothing to tap.
    for (Node* picture : {btn_iconbtn, btn_medal_hei, btn_power_hei, btn_adornment_hei})
        ViewHelpers::SetInteractable(picture, false);
    OnClick(btn_medal_low, tab(0));
    OnClick(btn_power_low, tab(1));
    OnClick(btn_adornment_low, tab(2));
    OnClick(btn_bg_back_miaoshu, [this] { ClosePanel(); });
    OnClick(btn_miaoshu_back, [this] { ClosePanel(); });
    // showType is read at the tap, not when the handler is bound, so back follows the most recent
    // successful open. This view closes first, then the destination opens.
    OnClick(btn_back, [this] {
        ClickSound();
        ViewManager::Ins().close(key);
        if (showType == ProgressionUi::kProfileBackToRanking) {
            // Only this branch leaves TopInfo alone; the friends branch closes it by hand and the
            // main menu branch reopens it as `up`.
            ViewManager::Ins().open(ViewDef::Ranking);  // which closes the top bar itself
        } else if (showType != ProgressionUi::kProfileBackToMain) {
            ViewManager::Ins().close(ViewDef::TopInfo);
            ViewManager::Ins().open(ViewDef::Friends);
        } else {
            ViewManager::Ins().open(ViewDef::TopInfo, {TopType::up});
            ViewManager::Ins().open(ViewDef::Main);
        }
    });
    SetText(FindChildIn(btn_miaoshu_back, "txt_miaoshu_back_label"), StrUtils::GetStr(420));
    Show(trs_miaoshu, false);
}

void UIPlayerInfoView::initData() {
    // One entry per table row, ids 1..N; a gap in the numbering leaves that entry out.
    Show(trs_medal_item, false);
    Show(trs_power_item1, false);
    Show(trs_decoration_item, false);
    const auto medalCount = AchievementConfig::configDic.size();
    // Table ids start at 1, while CopyRow gets the number of entries made so far. If id 2 has no
    // row, id 3 becomes entry 1 and the grid shows no hole.
    for (std::size_t i = 1; i <= medalCount; ++i) {
        const AchievementConfigItem* row = AchievementConfig::Get(static_cast<std::int32_t>(i));
        Node* copy = row ? CopyRow(trs_medal_item, trs_medal_content, medals.size()) : nullptr;
        if (!copy) continue;
        auto item = std::make_unique<MedalItem>(copy, trs_medal_content, *row);
        // The handler keeps its own copy of the row, so it needs neither the loop's `row` pointer
        // nor the item.
        OnClick(item->btn_medal, [this, medal = *row] {
            ClickSound();
            ShowPanel(StrUtils::GetStr(medal.name), medal.description, medal.icon, kMedalFolder);
        });
        // The move comes last because OnClick above still reads item->btn_medal, and `item` is
        // null afterwards.
        medals.push_back(std::move(item));
    }
    const auto levelCount = RankingConfig::configDic.size();
    for (std::size_t i = 1; i <= levelCount; ++i) {
        const RankingConfigItem* row = RankingConfig::Get(static_cast<std::int32_t>(i));
        Node* copy = row ? CopyRow(trs_decoration_item, trs_decoration_content, ados.size()) : nullptr;
        if (!copy) continue;
        auto item = std::make_unique<AdornmentItem>(copy, trs_decoration_content, *row);
        // Same pattern as the medals, but with the ranking table and the frame folder. These
        // entries show only what the table says; UpdateItem below does not touch them.
        OnClick(item->btn_medal, [this, level = *row] {
            ClickSound();
            ShowPanel(StrUtils::GetStr(level.name), level.description, level.icon, kFrameFolder);
        });
        ados.push_back(std::move(item));
    }
    const auto abilityCount = AbilityConfig::configDic.size();
    for (std::size_t i = 1; i <= abilityCount; ++i) {
        const AbilityConfigItem* row = AbilityConfig::Get(static_cast<std::int32_t>(i));
        Node* copy = row ? CopyRow(trs_power_item1, trs_Content, powers.size()) : nullptr;
        if (!copy) continue;
        // Ability entries get no tap handler here, so they never lead to the detail panel.
        powers.push_back(std::make_unique<PowerItem>(copy, trs_Content, *row));
    }

    // Lays out one finished list. It runs after the loops because FitContent needs the final
    // number of entries, which can be lower than the table size. The generic `entries` parameter
    // lets one lambda serve three vectors of different item types.
    auto stack = [](Node* content, Node* tpl, const auto& entries, int columns, float viewH) {
        FitContent(content, tpl, entries.size(), viewH, columns);
        for (std::size_t i = 0; i < entries.size(); ++i) PlaceRow(content, entries[i]->entity, i, columns);
    };
    stack(trs_medal_content, trs_medal_item, medals, kGridColumns, ViewHeight(trs_Scroll_medal));
    stack(trs_decoration_content, trs_decoration_item, ados, kGridColumns, ViewHeight(trs_Scroll_decoration));
    stack(trs_Content, trs_power_item1, powers, 1, ViewHeight(scr_ScrollView));
}

// Both parameters must be present. If either is missing, the view drops its player and closes
// itself before touching showType, the top bar or the tabs.
void UIPlayerInfoView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    const ViewParams& params = CallerParams(args);
    player = PlayerParam(params, 0);
    const int* type = ViewParam<int>(params, 1);
    if (!player || !type) {
        // Clears a player that was found without a valid type, so ChangeState and UpdateItem do
        // nothing until a proper open.
        player = nullptr;
        ViewManager::Ins().close(key);
        return;
    }
    showType = *type;
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::notShow});
    // Every open starts on the medal tab, even if another tab was showing last time. This also
    // hides a detail panel left open.
    ChangeState(0);
    UpdateItem();
}

void UIPlayerInfoView::close(const ViewParams& args) {
    BaseEuiView::close(args);
}

// Shows exactly one node of each tab pair and one list. With state 1, btn_power_hei, btn_medal_low
// and btn_adornment_low are visible, together with trs_power_content. The detail panel belongs to
// the tab being left, so it is hidden first.
void UIPlayerInfoView::ChangeState(int state) {
    Show(trs_miaoshu, false);
    Show(btn_medal_hei, state == 0);
    Show(btn_medal_low, state != 0);
    Show(btn_power_hei, state == 1);
    Show(btn_power_low, state != 1);
    Show(btn_adornment_hei, state == 2);
    Show(btn_adornment_low, state != 2);
    Show(trs_Scroll_medal, state == 0);
    Show(trs_power_content, state == 1);
    Show(trs_Scroll_decoration, state == 2);
    if (!player) return;
    SetText(txt_name, player->Name());
    SetImage(btn_iconbtn, player->Icon(), "Texture/Icon/");
    SetImage(img_avater, player->GetAvatarBox(), kFrameFolder);
}

// Adornments are left out because their entries do not depend on the player.
void UIPlayerInfoView::UpdateItem() {
    if (!player) return;
    for (auto& medal : medals) medal->UpdateItem(*player);
    for (auto& power : powers) power->UpdateItem(*player);
}

void UIPlayerInfoView::CheckActive() {
    const Player& self = LocalPlayer();
    // Tint only while the local player's own profile is the one shown.
    const bool showingSelf = player.get() == &self;
    // Announcements follow the local player's own medals, whichever profile was viewed last.
    for (auto& medal : medals) {
        if (medal->selfEarned || !MedalEarned(medal->config, self, false)) continue;
        // Set before the prompt opens, so later achievement events skip this medal. Several medals
        // earned at once each open their own prompt in this loop.
        medal->selfEarned = true;
        if (showingSelf) medal->UpdateItem(self);
        MedalTips tips;
        tips.icon = medal->config.icon;
        tips.name = StrUtils::GetStr(medal->config.name);
        ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Medal, tips});
    }
}

// `name` is finished text while `description` is still a text id, looked up here. `folder` tells
// medal icons from frame icons, as both kinds share the panel.
void UIPlayerInfoView::ShowPanel(const std::string& name, int description, const std::string& icon,
                                 const char* folder) {
    ViewManager::Ins().close(ViewDef::TopInfo);
    Show(trs_miaoshu, true);
    SetText(txt_miaoshu_name, name);
    SetText(txt_miaoshu, StrUtils::GetStr(description));
    SetImage(img_miaoshu_icon, icon, folder);
}

void UIPlayerInfoView::ClosePanel() {
    ClickSound();
    Show(trs_miaoshu, false);
    ViewManager::Ins().open(ViewDef::TopInfo, {TopType::notShow});
}
