#include "screens/shell/UIFloatingViewController.h"

UIFloatingViewController::UIFloatingViewController() {
    view = CreateView<UIFloatingView>(LayoutUI::Tips, ViewDef::Floating);
    RegisterEvent(EventDef::floating);
}
