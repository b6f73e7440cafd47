#pragma once
// Controller of UIBeInvitedView (BeInvitedUI): builds the view under ViewDef::BeInvited, layer Popup,
// and handles its events. Main thread only.
#include "screens/battle/UIBeInvitedView.h"
#include "ui/framework/BaseController.h"

class UIBeInvitedViewController : public BaseController {
  public:
    UIBeInvitedViewController();

    UIBeInvitedView* view = nullptr;  // null when the template is missing (the view is left out)
};
