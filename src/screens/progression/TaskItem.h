#pragma once
// One row of the daily-task window: the task's text, progress and its collect button. Made
// from the view's hidden template and reused on every refresh. Main thread only.
#include <optional>

#include "config/TaskConfig.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "net/http/PlayerServiceRecords.h"

class TaskItem {
  public:
    TaskItem(Node* entity, Node* parent);

    // Shows `task` (a row with mission id 0 stays hidden).
    void UpdateUI(const MissionListReceiveInfo& task);
    // The collect button: asks the service for the reward once.
    void OnReceive();
    // Whether the collect button responds; the grey cover shows when it does not.
    void Enable(bool enable);
    // The row's look for its state: ready to claim, claimed, or not reached yet.
    void ShowState();

    Node* entity = nullptr;
    Node* parent = nullptr;
    Node* txt_taskText = nullptr;
    Node* txt_receivecount = nullptr;
    Node* txt_process = nullptr;
    Node* btn_receive = nullptr;
    Node* img_gray = nullptr;
    Node* txt_task_state = nullptr;  // "Claimed" on the grey cover
    MissionListReceiveInfo mission;
    std::optional<TaskConfigItem> config;  // a copy of the task-table row, absent when it lacks one

  private:
    Color rowColour_{};  // the row's own tint
};
