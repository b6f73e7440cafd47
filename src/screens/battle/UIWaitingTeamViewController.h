#pragma once
// Controller of UIWaitingTeamView (WaitTeamUI): builds the view under ViewDef::WaitTeam, layer Main, owns
// WaitingTeamModel, and handles its events. Main thread only.
#include "screens/battle/UIWaitingTeamView.h"
#include "screens/battle/WaitingTeamModel.h"
#include "ui/framework/BaseController.h"

class UIWaitingTeamViewController : public BaseController {
  public:
    UIWaitingTeamViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIWaitingTeamView* view = nullptr;   // null when the template is missing (the view is left out)
    WaitingTeamModel* mModel = nullptr;  // owned by this controller
};
