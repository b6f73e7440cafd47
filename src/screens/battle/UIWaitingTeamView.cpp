#include "screens/battle/UIWaitingTeamView.h"

void UIWaitingTeamView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    btn_back = Need("btn_back");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_settlement_item = Need("trs_settlement_item");
    trs_icons = Need("trs_icons");
    img_kemp_icon = Need("img_kemp_icon");
    txt_kemp_name = Need("txt_kemp_name");
    trs_ountdown = Need("trs_ountdown");
    img_progress = Need("img_progress");
    img_ount_bg = Need("img_ount_bg");
    txt_down_time = Need("txt_down_time");
    trs_btns = Need("trs_btns");
    trs_face = Need("trs_face");
    btn_face = Need("btn_face");
    trs_play = Need("trs_play");
    btn_play = Need("btn_play");
    img_vs_ani = Need("img_vs_ani");
    img_left_player = Need("img_left_player");
    img_left_item = Need("img_left_item");
    txt_left_name = Need("txt_left_name");
    img_left_icon = Need("img_left_icon");
    img_left_avater = Need("img_left_avater");
    img_right_player = Need("img_right_player");
    img_right_item = Need("img_right_item");
    txt_right_name = Need("txt_right_name");
    img_right_icon = Need("img_right_icon");
    img_right_avater = Need("img_right_avater");
    trs_donthave = Need("trs_donthave");
    txt_donthave = Need("txt_donthave");
    btn_play_room = Need("btn_play_room");
}
