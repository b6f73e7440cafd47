#pragma once
// Controller of UIMainView (GameMainUI): builds the view under ViewDef::Main, layer Main,
// and handles its events. Main thread only.
#include "screens/shell/UIMainView.h"
#include "ui/framework/BaseController.h"

class UIMainViewController : public BaseController {
  public:
    UIMainViewController();

    UIMainView* view = nullptr;  // null when the template is missing (the view is left out)
};
