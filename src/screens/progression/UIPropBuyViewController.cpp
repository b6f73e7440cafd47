#include "screens/progression/UIPropBuyViewController.h"

#include "app/LogicEvent.h"

UIPropBuyViewController::UIPropBuyViewController() {
    view = CreateView<UIPropBuyView>(LayoutUI::Main, ViewDef::PropBuy);
    RegisterEvent(EventDef::UpdateProp);
}

void UIPropBuyViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    // Refreshed also while hidden, so the shop is current whenever it opens.
    if (ev == EventDef::UpdateProp && view) view->UpdateUI(le ? le->IntParam0 : -1);
}
