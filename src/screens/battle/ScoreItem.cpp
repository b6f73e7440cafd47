#include "screens/battle/ScoreItem.h"

#include <string>

#include "engine/Ui.h"
#include "net/http/PlayerManager.h"
#include "screens/battle/UIbattleModel.h"
#include "ui/framework/ColorTool.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ViewHelpers.h"
#include "update/LoadUtils.h"

namespace {

const char* RankColour(std::int32_t rank) {
    switch (rank) {
        case 1:
            return ColorTool::red3;
        case 2:
            return ColorTool::pink3;
        case 3:
            return ColorTool::brown1;
        default:
            return ColorTool::gray2;
    }
}

}  // namespace

ScoreItem::ScoreItem(Node* e, Node* p) : parent(p), entity(e) {
    btn_rival = ObjUtils::FindChild(entity, "btn_rival");
    txt_rival_score = ObjUtils::FindChild(entity, "txt_rival_score");
    txt_rival_name = ObjUtils::FindChild(entity, "txt_rival_name");
    img_avater_rival = ObjUtils::FindChild(entity, "img_avater_rival");
    img_self = ObjUtils::FindChild(entity, "img_self");
    img_item_bg = ObjUtils::FindChild(entity, "img_item_bg");
    img_huangguan = ObjUtils::FindChild(entity, "img_huangguan");
    Hide();
}

void ScoreItem::UpdateItem(const BattlePlayer& bp) {
    playerId = bp.player.uid;
    if (img_self) img_self->SetActive(bp.player.uid == PlayerManager::Ins().GetPlayer().uid);
    if (btn_rival) LoadUtils::SetImage(bp.player.icon, btn_rival->Get<Image>(), "Texture/Icon/");
    if (img_avater_rival)
        LoadUtils::SetImage(bp.player.GetAvatarBox(), img_avater_rival->Get<Image>(), "Texture/IconBox/");
    UpdateData(bp);
    entity->SetActive(true);
    isShow = true;
}

void ScoreItem::UpdateData(const BattlePlayer& bp) {
    ViewHelpers::SetText(txt_rival_score, std::to_string(bp.totalScore));
    ViewHelpers::SetText(txt_rival_name, bp.player.name);
    if (img_huangguan) img_huangguan->SetActive(bp.rank == 1);
    if (Image* i = img_item_bg ? img_item_bg->Get<Image>() : nullptr)
        i->color = ColorTool::GetColor(RankColour(bp.rank));
}

void ScoreItem::SetIndex() {
    entity->SetAsLastSibling();
}

void ScoreItem::Hide() {
    entity->SetActive(false);
    isShow = false;
}
