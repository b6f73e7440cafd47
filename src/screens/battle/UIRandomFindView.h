#pragma once
// The random-match search: own portrait, rival slots, the full-room count-down.
// Main thread only. Built once at start-up by UIRandomFindViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIRandomFindView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* raw_animation = nullptr;
    Node* img_player_icon = nullptr;
    Node* img_kemp_icon_new = nullptr;
    Node* img_kemp_avater = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* trs_rival_points = nullptr;
    Node* txt_points = nullptr;
    Node* txt_search = nullptr;
    Node* btn_back = nullptr;
    Node* trs_ountdown = nullptr;
    Node* img_progress = nullptr;
    Node* img_ount_bg = nullptr;
    Node* txt_down_time = nullptr;
};
