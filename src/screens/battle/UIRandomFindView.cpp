#include "screens/battle/UIRandomFindView.h"

void UIRandomFindView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    raw_animation = Need("raw_animation");
    img_player_icon = Need("img_player_icon");
    img_kemp_icon_new = Need("img_kemp_icon_new");
    img_kemp_avater = Need("img_kemp_avater");
    txt_kemp_name = Need("txt_kemp_name");
    trs_rival_points = Need("trs_rival_points");
    txt_points = Need("txt_points");
    txt_search = Need("txt_search");
    btn_back = Need("btn_back");
    trs_ountdown = Need("trs_ountdown");
    img_progress = Need("img_progress");
    img_ount_bg = Need("img_ount_bg");
    txt_down_time = Need("txt_down_time");
}
