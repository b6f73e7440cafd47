/*
 * Fills one row of the ranking list from a service record and a place. The constructor binds the
 * nodes and hides the row, and each UpdateUI shows it again and overwrites its texts and pictures,
 * so a row can be reused for another player.
 */
#include "screens/progression/RankingItem.h"

#include <string>

#include "screens/progression/ProgressionUi.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewHelpers.h"
#include "update/LoadUtils.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

RankingItem::RankingItem(Node* node, Node* owner) : entity(node), parent(owner) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    img_level_icon = find("img_level_icon");
    img_level_icon1 = find("img_level_icon1");
    img_level_icon2 = find("img_level_icon2");
    img_player_icon = find("img_player_icon");
    img_avater = find("img_avater");
    img_bg = find("img_bg");
    txt_level_text = find("txt_level_text");
    txt_player_name = find("txt_player_name");
    txt_player_score = find("txt_player_score");
    Show(entity, false);
}

void RankingItem::UpdateUI(const RankReceiveData& data, int place) {
    // The row keeps its own copy, so the caller's record need not outlive the call.
    rank = data;
    Show(entity, true);
    Show(img_level_icon, place == 1);
    Show(img_level_icon1, place == 2);
    Show(img_level_icon2, place == 3);
    // A missing icon or name becomes an empty string, so the setter still runs for a reused row.
    SetImage(img_player_icon, rank.icon.value_or(""), "Texture/Icon/");
    SetImage(img_avater, LoadUtils::GetAvatarBox(rank.scores), "Texture/IconBox/");
    SetText(txt_level_text, std::to_string(place));
    SetText(txt_player_name, rank.name.value_or(""));
    SetText(txt_player_score, std::to_string(rank.scores));
}
