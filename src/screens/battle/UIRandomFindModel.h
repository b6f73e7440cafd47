#pragma once
// The search screen's data: the room being matched and who is in it.
// Owned by its controller. Main thread only.
#include <vector>

#include "ui/framework/BaseModel.h"

class UIRandomFindModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    std::vector<int> ids;  // every player id of the last room list, the local player included
    int roomLevel = 0;
    int playerCount = 0;  // players in the last room list, the local player included
};
