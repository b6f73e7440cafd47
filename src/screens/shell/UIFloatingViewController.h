#pragma once
// Controller of UIFloatingView (floating): builds the view under ViewDef::Floating, layer Tips,
// and handles its events. Main thread only.
#include "screens/shell/UIFloatingView.h"
#include "ui/framework/BaseController.h"

class UIFloatingViewController : public BaseController {
  public:
    UIFloatingViewController();

    UIFloatingView* view = nullptr;  // null when the template is missing (the view is left out)
};
