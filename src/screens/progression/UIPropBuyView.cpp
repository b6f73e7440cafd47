#include "screens/progression/UIPropBuyView.h"

void UIPropBuyView::initUI() {
    BaseEuiView::initUI();
    btn_back = Need("btn_back");
    trs_buylist = Need("trs_buylist");
    trs_ScrollView = Need("trs_ScrollView");
    trs_Viewport = Need("trs_Viewport");
    trs_Content = Need("trs_Content");
    trs_propItem = Need("trs_propItem");
    trs_miaoshu = Need("trs_miaoshu");
    txt_miaoshu_name = Need("txt_miaoshu_name");
    img_miaoshu_bg_effect = Need("img_miaoshu_bg_effect");
    img_miaoshu_icon = Need("img_miaoshu_icon");
    txt_miaoshu = Need("txt_miaoshu");
    btn_bg_back_miaoshu = Need("btn_bg_back_miaoshu");
    btn_miaoshu_back = Need("btn_miaoshu_back");
}
