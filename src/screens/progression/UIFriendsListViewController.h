#pragma once
// Controller of UIFriendsListView (FriendsUI): builds the view under ViewDef::Friends, layer Main, owns
// FriendsListModel, and handles its events. Main thread only.
#include "screens/progression/FriendsListModel.h"
#include "screens/progression/UIFriendsListView.h"
#include "ui/framework/BaseController.h"

class UIFriendsListViewController : public BaseController {
  public:
    UIFriendsListViewController();

    void HandleEvent(EventDef ev, LogicEvent* le) override;

    UIFriendsListView* view = nullptr;   // null when the template is missing (the view is left out)
    FriendsListModel* mModel = nullptr;  // owned by this controller
};
