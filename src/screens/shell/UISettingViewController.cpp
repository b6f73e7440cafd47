/*
 * Builds the settings view on the Popup layer during construction.
 */
#include "screens/shell/UISettingViewController.h"

UISettingViewController::UISettingViewController() {
    view = CreateView<UISettingView>(LayoutUI::Popup, ViewDef::Setting);
}
