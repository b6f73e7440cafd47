#pragma once
// The player profile: medals, abilities and adornments of one player.
// Main thread only. Built once at start-up by UIPlayerInfoViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIPlayerInfoView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* btn_back = nullptr;
    Node* trs_player = nullptr;
    Node* txt_name = nullptr;
    Node* btn_iconbtn = nullptr;
    Node* img_avater = nullptr;
    Node* trs_infopanle = nullptr;
    Node* btn_medal_hei = nullptr;
    Node* txt_medal_hei = nullptr;
    Node* btn_medal_low = nullptr;
    Node* txt_medal_low = nullptr;
    Node* btn_power_hei = nullptr;
    Node* txt_power_hei = nullptr;
    Node* btn_power_low = nullptr;
    Node* txt_power_low = nullptr;
    Node* btn_adornment_hei = nullptr;
    Node* txt_adornment_hei = nullptr;
    Node* btn_adornment_low = nullptr;
    Node* txt_adornment_low = nullptr;
    Node* trs_content = nullptr;
    Node* trs_Scroll_medal = nullptr;
    Node* trs_Viewport_medal = nullptr;
    Node* trs_medal_content = nullptr;
    Node* trs_medal_item = nullptr;
    Node* trs_power_content = nullptr;
    Node* scr_ScrollView = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_power_item1 = nullptr;
    Node* trs_Scroll_decoration = nullptr;
    Node* trs_decoration_content = nullptr;
    Node* trs_decoration_item = nullptr;
    Node* trs_miaoshu = nullptr;
    Node* txt_miaoshu_name = nullptr;
    Node* img_miaoshu_icon = nullptr;
    Node* txt_miaoshu = nullptr;
    Node* btn_bg_back_miaoshu = nullptr;
    Node* btn_miaoshu_back = nullptr;
};
