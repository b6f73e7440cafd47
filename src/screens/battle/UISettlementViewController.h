#pragma once
// Controller of UISettlementView (SettlementUI): builds the view under ViewDef::Settlement, layer Main, owns
// UISettlementModel, and handles its events. Main thread only.
#include "screens/battle/UISettlementModel.h"
#include "screens/battle/UISettlementView.h"
#include "ui/framework/BaseController.h"

class UISettlementViewController : public BaseController {
  public:
    UISettlementViewController();

    UISettlementView* view = nullptr;     // null when the template is missing (the view is left out)
    UISettlementModel* mModel = nullptr;  // owned by this controller
};
