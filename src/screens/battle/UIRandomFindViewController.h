#pragma once
// Controller of UIRandomFindView (RomFindUI): builds the view under ViewDef::RomFind, layer Main, owns
// UIRandomFindModel, and handles its events. Main thread only.
//
// Room lists and questions count only while the local player is matching (randommatch): a late
// push after backing out changes nothing.
#include "screens/battle/UIRandomFindModel.h"
#include "screens/battle/UIRandomFindView.h"
#include "ui/framework/BaseController.h"

class UIRandomFindViewController : public BaseController {
  public:
    UIRandomFindViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;
    // The first question: the search closes and the battle opens with the rivals and the local
    // player last.
    void HandOver(int questionId, int mark);

    UIRandomFindView* view = nullptr;     // null when the template is missing (the view is left out)
    UIRandomFindModel* mModel = nullptr;  // owned by this controller
};
