#pragma once
// Controller of UIBattleView (BattleUI): builds the view under ViewDef::Battle, layer Main, owns
// UIbattleModel, and handles its events. Main thread only.
#include "screens/battle/UIBattleView.h"
#include "screens/battle/UIbattleModel.h"
#include "ui/framework/BaseController.h"

class UIBattleViewController : public BaseController {
  public:
    UIBattleViewController();

    UIBattleView* view = nullptr;     // null when the template is missing (the view is left out)
    UIbattleModel* mModel = nullptr;  // owned by this controller
};
