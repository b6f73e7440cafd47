#include "screens/shell/UITopInfoViewController.h"

UITopInfoViewController::UITopInfoViewController() {
    view = CreateView<UITopInfoView>(LayoutUI::Popup, ViewDef::TopInfo);
    RegisterEvent(EventDef::AttributeChange);
}
