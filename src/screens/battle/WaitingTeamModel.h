#pragma once
// The friends' waiting room's data: the room, its owner flag and the mate.
// Owned by its controller. Main thread only.
#include <string>

#include "ui/framework/BaseModel.h"

class WaitingTeamModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    bool isHomeowner = false;
    std::string roomid;
    int mateID = -1;  // the other contender; -1 when there is none
};
