#pragma once
// The daily-task window: tasks, progress and reward buttons.
// Main thread only. Built once at start-up by UIDailyTaskViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UIdailytaskView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* trs_bg = nullptr;
    Node* txt_title = nullptr;
    Node* btn_close = nullptr;
    Node* trs_list = nullptr;
    Node* trs_dailytaskItem = nullptr;
    Node* btn_bg = nullptr;
};
