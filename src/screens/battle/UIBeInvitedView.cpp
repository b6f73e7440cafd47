/*
 * Lets the base class set itself up, then looks up the template's named nodes and keeps them in
 * fields, binding no click handlers.
 */
#include "screens/battle/UIBeInvitedView.h"

void UIBeInvitedView::initUI() {
    BaseEuiView::initUI();
    trs_bg = Need("trs_bg");
    txt_title = Need("txt_title");
    btn_close = Need("btn_close");
    trs_info = Need("trs_info");
    btn_player = Need("btn_player");
    txt_player_name = Need("txt_player_name");
    trs_btns = Need("trs_btns");
    trs_enter = Need("trs_enter");
    btn_enter = Need("btn_enter");
    trs_clean = Need("trs_clean");
    btn_clean = Need("btn_clean");
}
