#pragma once
// The settlement's model. The view reads the battle's model (BattleUI) directly.
// Owned by its controller. Main thread only.

#include "ui/framework/BaseModel.h"

class UIbattleModel;

class UISettlementModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    UIbattleModel* tattleModel = nullptr;  // not filled
};
