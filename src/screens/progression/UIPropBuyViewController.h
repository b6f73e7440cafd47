#pragma once
// Controller of UIPropBuyView (PropBuyUI): builds the view under ViewDef::PropBuy, layer Main,
// and handles its events. Main thread only.
#include "screens/progression/UIPropBuyView.h"
#include "ui/framework/BaseController.h"

class UIPropBuyViewController : public BaseController {
  public:
    UIPropBuyViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIPropBuyView* view = nullptr;  // null when the template is missing (the view is left out)
};
