#include "screens/progression/UIRankingView.h"

void UIRankingView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    txt_title = Need("txt_title");
    btn_back = Need("btn_back");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_settlement_item = Need("trs_settlement_item");
    trs_icons = Need("trs_icons");
    img_kemp_icon = Need("img_kemp_icon");
    img_kemp_title = Need("img_kemp_title");
    txt_kemp_name = Need("txt_kemp_name");
    txt_kemp_score = Need("txt_kemp_score");
    img_kemp_avater = Need("img_kemp_avater");
    img_runner_up_icon = Need("img_runner_up_icon");
    img_runner_up_title = Need("img_runner_up_title");
    txt_runner_up_name = Need("txt_runner_up_name");
    txt_runner_up_score = Need("txt_runner_up_score");
    img_up_avater = Need("img_up_avater");
    img_third_icon = Need("img_third_icon");
    img_third_title = Need("img_third_title");
    txt_third_name = Need("txt_third_name");
    txt_third_score = Need("txt_third_score");
    img_third_avater = Need("img_third_avater");
    trs_self_item = Need("trs_self_item");
    txt_level_self = Need("txt_level_self");
    img_player_self = Need("img_player_self");
    txt_self_name = Need("txt_self_name");
    txt_self_score = Need("txt_self_score");
    img_self_avater = Need("img_self_avater");
}
