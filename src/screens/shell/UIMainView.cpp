#include "screens/shell/UIMainView.h"

void UIMainView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    trs_fun = Need("trs_fun");
    trs_play = Need("trs_play");
    btn_play = Need("btn_play");
    txt_Play = Need("txt_Play");
    trs_friends_play = Need("trs_friends_play");
    btn_friends_play = Need("btn_friends_play");
    txt_friends_play = Need("txt_friends_play");
    trs_prop = Need("trs_prop");
    btn_prop = Need("btn_prop");
    txt_prop = Need("txt_prop");
    trs_ranking = Need("trs_ranking");
    btn_ranking = Need("btn_ranking");
    txt_ranking = Need("txt_ranking");
    trs_dailytask = Need("trs_dailytask");
    btn_dailytask = Need("btn_dailytask");
    txt_dailytask = Need("txt_dailytask");
    img_reddot = Need("img_reddot");
    trs_friends = Need("trs_friends");
    btn_friends = Need("btn_friends");
    txt_friends = Need("txt_friends");
    trs_settings = Need("trs_settings");
    btn_settings = Need("btn_settings");
    txt_settings = Need("txt_settings");
    trs_more = Need("trs_more");
    btn_more = Need("btn_more");
    txt_more = Need("txt_more");
}
