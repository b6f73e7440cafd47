/*
 * Keeps a score row in step with a BattlePlayer record. UpdateItem ties the row to a player, loads
 * the pictures and shows it, and leaves the parts that change during a battle to UpdateData, which
 * can then be called alone without reloading the portrait. The row stores the player's id rather
 * than the record's address. Hide also ends the gain animation and clears the answered mark, so
 * the row can be given to another player.
 */
#include "screens/battle/ScoreItem.h"

#include <string>

#include "engine/Tween.h"
#include "engine/Ui.h"
#include "screens/battle/BattleTexts.h"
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

// The gain text starts 60 units above the row's origin and rises to 110.
constexpr float kGainStartY = 60;
constexpr float kGainRise = 50;
constexpr float kGainSeconds = 0.9f;
// Characters of a name that fit a tile at its font size; longer names end in "…".
constexpr std::size_t kNameFits = 8;

// `name` cut to `fits` characters (UTF-8 aware), with an ellipsis when cut.
std::string FitName(const std::string& name, std::size_t fits) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Continuation bytes are skipped, so a cut falls before a lead byte and does not split a
        // character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        // CJK characters are about twice as wide as Latin ones.
        chars += static_cast<unsigned char>(name[i]) >= 0xE0 ? 2 : 1;
        // Nine Latin letters exceed a limit of 8 at the ninth, leaving eight and the ellipsis.
        // Five CJK characters count 2, 4, 6, 8, 10, so four remain. A name of exactly 8 is
        // returned whole.
        if (chars > fits) return name.substr(0, i) + "\xE2\x80\xA6";
    }
    return name;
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
    img_rival_answered = ObjUtils::FindChild(entity, "img_rival_answered");
    txt_rival_answered = ObjUtils::FindChild(entity, "txt_rival_answered");
    txt_rival_gain = ObjUtils::FindChild(entity, "txt_rival_gain");
    ViewHelpers::SetText(txt_rival_answered, BattleTexts::TextOr(BattleTexts::kAnswered, "answered"));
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
    ViewHelpers::SetText(txt_rival_name, FitName(bp.player.name, kNameFits));
    if (img_huangguan) img_huangguan->SetActive(bp.rank == 1);
    if (Image* i = img_item_bg ? img_item_bg->Get<Image>() : nullptr)
        i->color = ColorTool::GetColor(RankColour(bp.rank));
}

void ScoreItem::SetAnswered(bool on) {
    ViewHelpers::Show(img_rival_answered, on);
}

void ScoreItem::ShowGain(const std::string& text) {
    if (!txt_rival_gain) return;
    // An earlier rise is ended before the text is shown again; otherwise its completion would hide
    // the new gain too soon.
    Tween::KillAll(txt_rival_gain);
    ViewHelpers::SetText(txt_rival_gain, text);
    txt_rival_gain->localPosition = Vec2{0, kGainStartY};
    txt_rival_gain->SetActive(true);
    // The callback captures the node, not the row object, because the node is what it needs to
    // hide.
    Node* gain = txt_rival_gain;
    Tween::MoveTo(gain, Vec2{0, kGainStartY + kGainRise}, kGainSeconds, [gain] { gain->SetActive(false); });
}

void ScoreItem::SetIndex() {
    // Calling this on rows in their wanted order leaves the children in that order, which
    // UIBattleView relies on when it places them.
    entity->SetAsLastSibling();
}

void ScoreItem::Hide() {
    // playerId keeps its old value after hiding, so isShow is what tells whether the row is in
    // use.
    SetAnswered(false);
    if (txt_rival_gain) {
        Tween::KillAll(txt_rival_gain);
        txt_rival_gain->SetActive(false);
    }
    entity->SetActive(false);
    isShow = false;
}
