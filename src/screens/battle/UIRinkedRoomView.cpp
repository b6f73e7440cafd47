#include "screens/battle/UIRinkedRoomView.h"

void UIRinkedRoomView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    btn_back = Need("btn_back");
    txt_title = Need("txt_title");
    trs_ranked = Need("trs_ranked");
    img_ranked_bg = Need("img_ranked_bg");
    img_gold = Need("img_gold");
    txt_gold_count = Need("txt_gold_count");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_bronze_item = Need("trs_bronze_item");
}
