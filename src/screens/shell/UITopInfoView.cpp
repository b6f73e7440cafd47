#include "screens/shell/UITopInfoView.h"

void UITopInfoView::initUI() {
    BaseEuiView::initUI();
    trs_top = Need("trs_top");
    img_player_icon_up = Need("img_player_icon_up");
    txt_player_name = Need("txt_player_name");
    btn_upicon = Need("btn_upicon");
    img_up_avatarbox = Need("img_up_avatarbox");
    trs_wealth = Need("trs_wealth");
    trs_phy_power = Need("trs_phy_power");
    btn_phy_add = Need("btn_phy_add");
    txt_phy_count = Need("txt_phy_count");
    txt_downtime = Need("txt_downtime");
    trs_gold = Need("trs_gold");
    btn_gold_add = Need("btn_gold_add");
    txt_gold_count = Need("txt_gold_count");
    img_player_icon_middle = Need("img_player_icon_middle");
    txt_player_name_middle = Need("txt_player_name_middle");
    img_huangguan = Need("img_huangguan");
    btn_middleicon = Need("btn_middleicon");
    img_middle_avatarbox = Need("img_middle_avatarbox");
}
