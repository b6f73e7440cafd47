#include "screens/progression/UIFriendsListView.h"

void UIFriendsListView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    trs_list = Need("trs_list");
    trs_list_bg = Need("trs_list_bg");
    scr_ScrollView_list = Need("scr_ScrollView_list");
    trs_Content = Need("trs_Content");
    trs_friends_item = Need("trs_friends_item");
    btn_back = Need("btn_back");
    btn_addfriend = Need("btn_addfriend");
    txt_title = Need("txt_title");
    txt_prompt = Need("txt_prompt");
    trs_donthave = Need("trs_donthave");
    txt_donthave = Need("txt_donthave");
    btn_play = Need("btn_play");
}
