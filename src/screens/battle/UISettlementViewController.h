#pragma once
// Controller of UISettlementView (SettlementUI): builds the view under ViewDef::Settlement, layer Main, owns
// UISettlementModel, and opens the settlement when a battle ends. Main thread only.
#include "screens/battle/UISettlementModel.h"
#include "screens/battle/UISettlementView.h"
#include "ui/framework/BaseController.h"

class UISettlementViewController : public BaseController {
  public:
    UISettlementViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UISettlementView* view = nullptr;     // null when the template is missing (the view is left out)
    UISettlementModel* mModel = nullptr;  // owned by this controller
};
