#pragma once
// Controller of UIPlayerInfoView (PlayerInfoUI): builds the view under ViewDef::PlayerInfo, layer Main,
// and handles its events. Main thread only.
#include "screens/progression/UIPlayerInfoView.h"
#include "ui/framework/BaseController.h"

class UIPlayerInfoViewController : public BaseController {
  public:
    UIPlayerInfoViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIPlayerInfoView* view = nullptr;  // null when the template is missing (the view is left out)
};
