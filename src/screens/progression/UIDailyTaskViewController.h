#pragma once
// Controller of UIdailytaskView (TaskUI): builds the view under ViewDef::Task, layer Popup, owns
// DailyTaskModel, and handles its events. Main thread only.
#include "screens/progression/DailyTaskModel.h"
#include "screens/progression/UIdailytaskView.h"
#include "ui/framework/BaseController.h"

class UIDailyTaskViewController : public BaseController {
  public:
    UIDailyTaskViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIdailytaskView* view = nullptr;   // null when the template is missing (the view is left out)
    DailyTaskModel* mModel = nullptr;  // owned by this controller
};
