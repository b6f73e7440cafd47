#pragma once
// Controller of UILoadingView (LoadingUI): builds the view under ViewDef::Loading, layer Main,
// and handles its events. Main thread only.
#include "screens/shell/UILoadingView.h"
#include "ui/framework/BaseController.h"

class UILoadingController : public BaseController {
  public:
    UILoadingController();
    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UILoadingView* view = nullptr;  // null when the template is missing (the view is left out)
};
