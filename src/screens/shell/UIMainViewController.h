#pragma once
// Controller of UIMainView (GameMainUI): builds the view under ViewDef::Main, layer Main, and
// keeps the daily-tasks red dot in step with the player's missions (UpdateMission).
// Main thread only.
#include "screens/shell/UIMainView.h"
#include "ui/framework/BaseController.h"

class UIMainViewController : public BaseController {
  public:
    UIMainViewController();
    void HandleEvent(EventDef ev, LogicEvent* le) override;

    // Whether some task of the local player is done and its reward not yet claimed.
    static bool HasRewardToClaim();

    UIMainView* view = nullptr;  // null when the template is missing (the view is left out)
};
