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

struct EntryNodes {
    Node* img_heng;
    Node* img_shu;
    Node* txt_medal;
    Node* btn_medal;
    Node* btn_Image;
};

EntryNodes Bind(Node* node) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    return {find("img_heng"), find("img_shu"), find("txt_medal"), find("btn_medal"), find("btn_Image")};
}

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

MedalItem::MedalItem(Node* node, Node* owner, const AchievementConfigItem& row)
    : entity(node), parent(owner), config(row) {
    const EntryNodes n = Bind(node);
    img_heng = n.img_heng;
    img_shu = n.img_shu;
    txt_medal = n.txt_medal;
    btn_medal = n.btn_medal;
    btn_Image = n.btn_Image;
    SetText(txt_medal, StrUtils::GetStr(row.name));
    SetImage(btn_Image, row.icon, "Texture/medal/");
    SetColor(btn_Image, kNotEarned);
    Show(entity, true);
}

void MedalItem::UpdateItem(const Player& shown) {
    player = &shown;
    isActive = MedalEarned(config, shown, isActive);
    SetColor(btn_Image, isActive ? kEarned : kNotEarned);
}

AdornmentItem::AdornmentItem(Node* node, Node* owner, const RankingConfigItem& row)
    : entity(node), parent(owner), config(row) {
    const EntryNodes n = Bind(node);
    img_heng = n.img_heng;
    img_shu = n.img_shu;
    txt_medal = n.txt_medal;
    btn_medal = n.btn_medal;
    btn_Image = n.btn_Image;
    SetText(txt_medal, StrUtils::GetStr(row.name));
    SetImage(btn_Image, row.icon, "Texture/IconBox/");
    Show(entity, true);
}
