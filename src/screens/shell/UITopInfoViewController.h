#pragma once
// Controller of UITopInfoView (TopInfoUI): builds the view under ViewDef::TopInfo, layer Popup,
// and refreshes it whenever the local player's record changes (AttributeChange).
// Main thread only.
#include "screens/shell/UITopInfoView.h"
#include "ui/framework/BaseController.h"

class UITopInfoViewController : public BaseController {
  public:
    UITopInfoViewController();
    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UITopInfoView* view = nullptr;  // null when the template is missing (the view is left out)
};
