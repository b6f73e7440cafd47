#pragma once
// Controller of UIRinkedRoomView (RinkRoom): builds the view under ViewDef::RinkRoom, layer Main,
// and handles its events. Main thread only.
#include "screens/battle/UIRinkedRoomView.h"
#include "ui/framework/BaseController.h"

class UIRinkedRoomViewController : public BaseController {
  public:
    UIRinkedRoomViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIRinkedRoomView* view = nullptr;  // null when the template is missing (the view is left out)
};
