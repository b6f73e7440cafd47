/*
 * Shows one friend in a list row and opens that friend's profile on a click. The constructor binds
 * the child nodes and click handlers once; UpdateUI then only swaps the friend and refreshes what
 * is shown. The handlers read con when clicked, so they follow the row to whichever friend it
 * shows next.
 */
#include "screens/progression/ConItem.h"

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "config/StrUtils.h"
#include "net/http/FriendsStatus.h"
#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

using namespace ProgressionUi;
using namespace ViewHelpers;

ConItem::ConItem(Node* node, Node* owner) : entity(node), parent(owner) {
    auto find = [node](const char* name) { return BaseEuiView::FindChildIn(node, name); };
    txt_player_name = find("txt_player_name");
    btn_Player_icon = find("btn_Player_icon");
    btn_item = find("btn_item");
    btn_line_send = find("btn_line_send");
    img_avater = find("img_avater");
    img_online = find("img_online");
    img_offline = find("img_offline");
    txt_online = find("txt_online");
    txt_offline = find("txt_offline");
    // Both labels are written once, since their text does not depend on the friend; UpdateUI only
    // switches which one is visible.
    SetText(txt_online, StrUtils::GetStr(94));
    SetText(txt_offline, StrUtils::GetStr(95));
    Show(entity, false);
    // The handlers capture this, so the row must stay at the same address for as long as its
    // buttons can be clicked.
    OnClick(btn_Player_icon, [this] { OnClickPlayerICon(); });
    // The row itself and its ">" lead to the friend, as the portrait does.
    OnClick(btn_line_send, [this] { OnClickPlayerICon(); });
    OnClick(btn_item, [this] { OnClickPlayerICon(); });
}

void ConItem::UpdateUI(const std::shared_ptr<Player>& friendPlayer) {
    con = friendPlayer;
    Show(entity, true);
    if (!con) return;
    SetText(txt_player_name, con->Name());
    SetImage(img_avater, LoadUtils::GetAvatarBox(con->Fraction()), "Texture/IconBox/");
    SetImage(btn_Player_icon, con->Icon(), "Texture/Icon/");
    // Any status but OFFLINE counts as online. Both nodes of each pair are set every time, because
    // a reused row may still show the previous friend's state.
    const bool offline = con->Status() == static_cast<int>(FriendsStatus::OFFLINE);
    Show(img_online, !offline);
    Show(img_offline, offline);
    Show(txt_online, !offline);
    Show(txt_offline, offline);
}

void ConItem::OnClickPlayerICon() {
    ClickSound();
    // The profile keeps the friend alive even if the list is rebuilt meanwhile.
    ViewManager::Ins().open(ViewDef::PlayerInfo, {con, 1});
    ViewManager::Ins().close(ViewDef::Friends);
    KochavaDemo::SendEvent(KochavaConst::OpenFriendsInfo);
}
