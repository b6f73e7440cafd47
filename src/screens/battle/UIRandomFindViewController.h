#pragma once
// Controller of UIRandomFindView (RomFindUI): builds the view under ViewDef::RomFind, layer Main, owns
// UIRandomFindModel, and handles its events. Main thread only.
#include "screens/battle/UIRandomFindModel.h"
#include "screens/battle/UIRandomFindView.h"
#include "ui/framework/BaseController.h"

class UIRandomFindViewController : public BaseController {
  public:
    UIRandomFindViewController();

    UIRandomFindView* view = nullptr;     // null when the template is missing (the view is left out)
    UIRandomFindModel* mModel = nullptr;  // owned by this controller
};
