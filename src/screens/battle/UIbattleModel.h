#pragma once
// The battle's data: the question on screen and its counters. The settlement reads it after the battle.
// Owned by its controller. Main thread only.
#include <string>

#include "ui/framework/BaseModel.h"

class UIbattleModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    int roomLevel = 0;   // room level of a random battle
    std::string roomid;  // room id of a friends' battle
    int localrank = 0;
    int currentsort = 0;
    int topicCount = 0;  // questions shown in this battle
    int markID = 0;      // mark of the question on screen
};
