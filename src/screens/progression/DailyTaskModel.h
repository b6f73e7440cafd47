#pragma once
// The daily-task window's data.
// Owned by its controller. Main thread only.

#include "ui/framework/BaseModel.h"

class DailyTaskModel : public BaseModel {
  public:
    using BaseModel::BaseModel;
};
