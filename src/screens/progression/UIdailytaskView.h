#pragma once
// The daily-task window: tasks, progress and reward buttons.
// Main thread only. Built once at start-up by UIDailyTaskViewController and kept for the whole run.
#include <memory>
#include <vector>

#include "screens/progression/TaskItem.h"
#include "ui/framework/BaseEuiView.h"

class DailyTaskModel;

class UIdailytaskView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    void close(const ViewParams& args) override;

    // Rows for the model's tasks, in list order; rows beyond the list stay hidden.
    void UpdateUI();

    // Named nodes of the template, bound in initUI.
    Node* trs_bg = nullptr;
    Node* txt_title = nullptr;
    Node* btn_close = nullptr;
    Node* trs_list = nullptr;
    Node* trs_dailytaskItem = nullptr;
    Node* btn_bg = nullptr;

    std::vector<std::unique_ptr<TaskItem>> items;  // rows made so far, reused in order
    DailyTaskModel* model = nullptr;               // set by the controller
};
