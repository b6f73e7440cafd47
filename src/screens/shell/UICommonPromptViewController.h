#pragma once
// Controller of UiCommonPromptView (CommonPromptUI): builds the view under ViewDef::CommonPrompt, layer Tips,
// and handles its events. Main thread only.
#include "screens/shell/UiCommonPromptView.h"
#include "ui/framework/BaseController.h"

class UICommonPromptViewController : public BaseController {
  public:
    UICommonPromptViewController();

    UiCommonPromptView* view = nullptr;  // null when the template is missing (the view is left out)
};
