/*
 * Decides whether a player has earned a medal and binds the nodes of medal and adornment entries.
 * The base constructor finds the child nodes, fills in caption and picture and shows the entry. A
 * medal then starts dark, and UpdateItem evaluates a player through MedalEarned and picks the
 * tint.
 */
#include "screens/progression/MedalItem.h"

#include "config/AchievementConfig.h"
#include "config/RankingConfig.h"
#include "config/StrUtils.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewHelpers.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

namespace {

constexpr const char* kEarned = "#FFFFFF";
constexpr const char* kNotEarned = "#333333";

}  // namespace

bool MedalEarned(const AchievementConfigItem& row, const Player& p, bool previous) {
    switch (row.type) {
        case 1:
            return p.Fight_Count() >= row.target;
        case 2:
            return p.TotalGold() >= row.target;
        case 3:
            return p.TopStreak() >= row.target;
        case 4:
            // Only place 1 earns the two ranking medals, so row.target is not read and a ranking
            // of 0 does not count.
            return p.HighestRanking() == 1;
        case 5:
            return p.HighestGoldRanking() == 1;
        default:
            // UpdateItem passes the current isActive here, so a medal of another type keeps its
            // last result.
            return previous;
    }
}

MedalEntry::MedalEntry(Node* node, Node* owner, const std::string& caption, const std::string& icon,
                       std::string_view folder)
    : entity(node), parent(owner) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    img_heng = find("img_heng");
    img_shu = find("img_shu");
    txt_medal = find("txt_medal");
    btn_medal = find("btn_medal");
    btn_Image = find("btn_Image");
    SetText(txt_medal, caption);
    SetImage(btn_Image, icon, folder);
    Show(entity, true);
}

MedalItem::MedalItem(Node* node, Node* owner, const AchievementConfigItem& row)
    : MedalEntry(node, owner, StrUtils::GetStr(row.name), row.icon, "Texture/medal/"), config(row) {
    SetColor(btn_Image, kNotEarned);
}

void MedalItem::UpdateItem(const Player& shown) {
    // Only the address is kept, so the player must outlive later uses of this pointer.
    player = &shown;
    isActive = MedalEarned(config, shown, isActive);
    if (shown.IsSelf()) selfEarned = isActive;
    SetColor(btn_Image, isActive ? kEarned : kNotEarned);
}

AdornmentItem::AdornmentItem(Node* node, Node* owner, const RankingConfigItem& row)
    : MedalEntry(node, owner, StrUtils::GetStr(row.name), row.icon, "Texture/IconBox/"), config(row) {}
