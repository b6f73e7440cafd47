#pragma once
// The ranking screen's data.
// Owned by its controller. Main thread only.

#include "ui/framework/BaseModel.h"

class RankingModel : public BaseModel {
  public:
    using BaseModel::BaseModel;
};
