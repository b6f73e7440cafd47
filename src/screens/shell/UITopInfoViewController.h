#pragma once
// Controller of UITopInfoView (TopInfoUI): builds the view under ViewDef::TopInfo, layer Popup,
// and handles its events. Main thread only.
#include "screens/shell/UITopInfoView.h"
#include "ui/framework/BaseController.h"

class UITopInfoViewController : public BaseController {
  public:
    UITopInfoViewController();

    UITopInfoView* view = nullptr;  // null when the template is missing (the view is left out)
};
