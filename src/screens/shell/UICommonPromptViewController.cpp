/*
 * Creates the prompt view on the Tips layer during construction.
 */
#include "screens/shell/UICommonPromptViewController.h"

UICommonPromptViewController::UICommonPromptViewController() {
    view = CreateView<UiCommonPromptView>(LayoutUI::Tips, ViewDef::CommonPrompt);
}
