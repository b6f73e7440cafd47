#include "screens/progression/UIPlayerInfoView.h"

void UIPlayerInfoView::initUI() {
    BaseEuiView::initUI();
    btn_back = Need("btn_back");
    trs_player = Need("trs_player");
    txt_name = Need("txt_name");
    btn_iconbtn = Need("btn_iconbtn");
    img_avater = Need("img_avater");
    trs_infopanle = Need("trs_infopanle");
    btn_medal_hei = Need("btn_medal_hei");
    txt_medal_hei = Need("txt_medal_hei");
    btn_medal_low = Need("btn_medal_low");
    txt_medal_low = Need("txt_medal_low");
    btn_power_hei = Need("btn_power_hei");
    txt_power_hei = Need("txt_power_hei");
    btn_power_low = Need("btn_power_low");
    txt_power_low = Need("txt_power_low");
    btn_adornment_hei = Need("btn_adornment_hei");
    txt_adornment_hei = Need("txt_adornment_hei");
    btn_adornment_low = Need("btn_adornment_low");
    txt_adornment_low = Need("txt_adornment_low");
    trs_content = Need("trs_content");
    trs_Scroll_medal = Need("trs_Scroll_medal");
    trs_Viewport_medal = Need("trs_Viewport_medal");
    trs_medal_content = Need("trs_medal_content");
    trs_medal_item = Need("trs_medal_item");
    trs_power_content = Need("trs_power_content");
    scr_ScrollView = Need("scr_ScrollView");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_power_item1 = Need("trs_power_item1");
    trs_Scroll_decoration = Need("trs_Scroll_decoration");
    trs_decoration_content = Need("trs_decoration_content");
    trs_decoration_item = Need("trs_decoration_item");
    trs_miaoshu = Need("trs_miaoshu");
    txt_miaoshu_name = Need("txt_miaoshu_name");
    img_miaoshu_icon = Need("img_miaoshu_icon");
    txt_miaoshu = Need("txt_miaoshu");
    btn_bg_back_miaoshu = Need("btn_bg_back_miaoshu");
    btn_miaoshu_back = Need("btn_miaoshu_back");
}
