#pragma once
// The friends' waiting room: friend rows with invite buttons and the two contenders.
// Main thread only. Built once at start-up by UIWaitingTeamViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIWaitingTeamView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* btn_back = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_settlement_item = nullptr;
    Node* trs_icons = nullptr;
    Node* img_kemp_icon = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* trs_ountdown = nullptr;
    Node* img_progress = nullptr;
    Node* img_ount_bg = nullptr;
    Node* txt_down_time = nullptr;
    Node* trs_btns = nullptr;
    Node* trs_face = nullptr;
    Node* btn_face = nullptr;
    Node* trs_play = nullptr;
    Node* btn_play = nullptr;
    Node* img_vs_ani = nullptr;
    Node* img_left_player = nullptr;
    Node* img_left_item = nullptr;
    Node* txt_left_name = nullptr;
    Node* img_left_icon = nullptr;
    Node* img_left_avater = nullptr;
    Node* img_right_player = nullptr;
    Node* img_right_item = nullptr;
    Node* txt_right_name = nullptr;
    Node* img_right_icon = nullptr;
    Node* img_right_avater = nullptr;
    Node* trs_donthave = nullptr;
    Node* txt_donthave = nullptr;
    Node* btn_play_room = nullptr;
};
