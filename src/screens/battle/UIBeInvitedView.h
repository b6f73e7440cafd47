#pragma once
// Registered and never opened: invitations use the common prompt.
// Main thread only. Built once at start-up by UIBeInvitedViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIBeInvitedView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* trs_bg = nullptr;
    Node* txt_title = nullptr;
    Node* btn_close = nullptr;
    Node* trs_info = nullptr;
    Node* btn_player = nullptr;
    Node* txt_player_name = nullptr;
    Node* trs_btns = nullptr;
    Node* trs_enter = nullptr;
    Node* btn_enter = nullptr;
    Node* trs_clean = nullptr;
    Node* btn_clean = nullptr;
};
