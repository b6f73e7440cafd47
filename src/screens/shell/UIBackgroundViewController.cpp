/*
 * Creates the backdrop view on the Bg layer during construction.
 */
#include "screens/shell/UIBackgroundViewController.h"

UIBackgroundViewController::UIBackgroundViewController() {
    view = CreateView<UIBackgroundView>(LayoutUI::Bg, ViewDef::BackGround);
}
