/*
 * Refreshes the bar on AttributeChange, after the constructor has built the view and registered
 * for that event.
 */
#include "screens/shell/UITopInfoViewController.h"

UITopInfoViewController::UITopInfoViewController() {
    view = CreateView<UITopInfoView>(LayoutUI::Popup, ViewDef::TopInfo);
    RegisterEvent(EventDef::AttributeChange);
}

void UITopInfoViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev == EventDef::AttributeChange && view) view->UpdateUI();
}
