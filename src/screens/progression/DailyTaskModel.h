#pragma once
// The daily-task window's data: the local player's task list, shared with the player record.
// Owned by its controller. Main thread only.
#include <optional>
#include <vector>

#include "net/http/PlayerServiceRecords.h"
#include "ui/framework/BaseModel.h"

class DailyTaskModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    // The local player's missionList (absent until the first fetch); not a copy.
    const std::optional<std::vector<MissionListReceiveInfo>>* tasks = nullptr;
};
