#pragma once
// Controller of UIBackgroundView (BackGround): builds the view under ViewDef::BackGround, layer Bg,
// and handles its events. Main thread only.
#include "screens/shell/UIBackgroundView.h"
#include "ui/framework/BaseController.h"

class UIBackgroundViewController : public BaseController {
  public:
    UIBackgroundViewController();

    UIBackgroundView* view = nullptr;  // null when the template is missing (the view is left out)
};
