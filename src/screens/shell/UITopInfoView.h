#pragma once
// The top information bar: portrait, strength with its count-down, gold.
// Main thread only. Built once at start-up by UITopInfoViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UITopInfoView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* trs_top = nullptr;
    Node* img_player_icon_up = nullptr;
    Node* txt_player_name = nullptr;
    Node* btn_upicon = nullptr;
    Node* img_up_avatarbox = nullptr;
    Node* trs_wealth = nullptr;
    Node* trs_phy_power = nullptr;
    Node* btn_phy_add = nullptr;
    Node* txt_phy_count = nullptr;
    Node* txt_downtime = nullptr;
    Node* trs_gold = nullptr;
    Node* btn_gold_add = nullptr;
    Node* txt_gold_count = nullptr;
    Node* img_player_icon_middle = nullptr;
    Node* txt_player_name_middle = nullptr;
    Node* img_huangguan = nullptr;
    Node* btn_middleicon = nullptr;
    Node* img_middle_avatarbox = nullptr;
};
