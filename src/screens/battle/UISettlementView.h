#pragma once
// The settlement: result panel, then for a random battle the podium, rows and buttons.
// Main thread only. Built once at start-up by UISettlementViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UISettlementView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_settlement_item = nullptr;
    Node* trs_btnPanle = nullptr;
    Node* trs_reset_play = nullptr;
    Node* btn_reset_play = nullptr;
    Node* trs_back = nullptr;
    Node* btn_back = nullptr;
    Node* trs_addfriend = nullptr;
    Node* btn_addfriends = nullptr;
    Node* trs_double = nullptr;
    Node* btn_double = nullptr;
    Node* txt_gold_double = nullptr;
    Node* img_double_icon = nullptr;
    Node* txt_score_str = nullptr;
    Node* txt_score_count = nullptr;
    Node* img_victory = nullptr;
    Node* img_lose = nullptr;
    Node* trs_icons = nullptr;
    Node* img_kemp_icon = nullptr;
    Node* img_kemp_title = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* btn_kemp = nullptr;
    Node* img_kemp_avater = nullptr;
    Node* btn_kemp_add = nullptr;
    Node* txt_kemp_score = nullptr;
    Node* img_runner_up_icon = nullptr;
    Node* img_runner_up_title = nullptr;
    Node* txt_runner_up_name = nullptr;
    Node* btn_runner = nullptr;
    Node* img_runner_avater = nullptr;
    Node* btn_runner_add = nullptr;
    Node* txt_runner_up_score = nullptr;
    Node* img_third_icon = nullptr;
    Node* img_third_title = nullptr;
    Node* txt_third_name = nullptr;
    Node* btn_third = nullptr;
    Node* img_third_avater = nullptr;
    Node* btn_third_add = nullptr;
    Node* txt_third_name_score = nullptr;
    Node* raw_effectImage = nullptr;
    Node* Fireworks = nullptr;
    Node* trs_settle = nullptr;
    Node* trs_result = nullptr;
    Node* txt_result_score_str = nullptr;
    Node* txt_rasult_score_count = nullptr;
    Node* trs_victor = nullptr;
    Node* trs_failure = nullptr;
    Node* btn_result_back = nullptr;
};
