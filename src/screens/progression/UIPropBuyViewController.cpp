#include "screens/progression/UIPropBuyViewController.h"

UIPropBuyViewController::UIPropBuyViewController() {
    view = CreateView<UIPropBuyView>(LayoutUI::Main, ViewDef::PropBuy);
    RegisterEvent(EventDef::UpdateProp);
}
