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
constexpr std::int32_t kTextProgress = 529;  // "{0} / {1} points"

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
            return p.HighestRanking() == 1;
        case 5:
            return p.HighestGoldRanking() == 1;
        default:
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
    img_entry_lock = find("img_entry_lock");
    txt_entry_progress = find("txt_entry_progress");
    SetText(txt_medal, caption);
    SetImage(btn_Image, icon, folder);
    Show(entity, true);
}

MedalItem::MedalItem(Node* node, Node* owner, const AchievementConfigItem& row)
    : MedalEntry(node, owner, StrUtils::GetStr(row.name), row.icon, "Texture/medal/"), config(row) {
    SetColor(btn_Image, kNotEarned);
}

void MedalEntry::ShowEarned(bool earned, const std::string& progress) {
    SetColor(btn_Image, earned ? kEarned : kNotEarned);
    Show(img_entry_lock, !earned);
    Show(txt_entry_progress, !earned && !progress.empty());
    SetText(txt_entry_progress, progress);
}

namespace {

std::string Progress(std::int32_t have, std::int32_t need) {
    std::string text = StrUtils::GetStr(kTextProgress);
    for (const auto& [key, value] : {std::pair{"{0}", have}, std::pair{"{1}", need}})
        if (const std::size_t at = text.find(key); at != std::string::npos) text.replace(at, 3, std::to_string(value));
    return text;
}

}  // namespace

void MedalItem::UpdateItem(const Player& shown) {
    player = &shown;
    isActive = MedalEarned(config, shown, isActive);
    if (shown.IsSelf()) selfEarned = isActive;
    std::int32_t have = -1;
    switch (config.type) {
        case 1:
            have = shown.Fight_Count();
            break;
        case 2:
            have = shown.TotalGold();
            break;
        case 3:
            have = shown.TopStreak();
            break;
        default:
            break;  // a first place has no count to show
    }
    ShowEarned(isActive, have >= 0 ? Progress(have, config.target) : std::string());
}

void AdornmentItem::UpdateItem(const Player& shown) {
    player = &shown;
    const bool earned = shown.Fraction() >= config.score;
    ShowEarned(earned, Progress(shown.Fraction(), config.score));
}

AdornmentItem::AdornmentItem(Node* node, Node* owner, const RankingConfigItem& row)
    : MedalEntry(node, owner, StrUtils::GetStr(row.name), row.icon, "Texture/IconBox/"), config(row) {}
