#pragma once
// Controller of UIFloatingView (floating): builds the view under ViewDef::Floating, layer Tips,
// and raises a message for every `floating` event (text in StrParam0). Main thread only.
#include "screens/shell/UIFloatingView.h"
#include "ui/framework/BaseController.h"

class UIFloatingViewController : public BaseController {
  public:
    UIFloatingViewController();
    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIFloatingView* view = nullptr;  // null when the template is missing (the view is left out)
};
