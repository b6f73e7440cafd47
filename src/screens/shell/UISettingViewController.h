#pragma once
// Controller of UISettingView (SettingUI): builds the view under ViewDef::Setting, layer Popup,
// and handles its events. Main thread only.
#include "screens/shell/UISettingView.h"
#include "ui/framework/BaseController.h"

class UISettingViewController : public BaseController {
  public:
    UISettingViewController();

    UISettingView* view = nullptr;  // null when the template is missing (the view is left out)
};
