#include "screens/battle/UISettlementViewController.h"

UISettlementViewController::UISettlementViewController() {
    view = CreateView<UISettlementView>(LayoutUI::Main, ViewDef::Settlement);
    mModel = CreateModel<UISettlementModel>();
    RegisterEvent(EventDef::PKEnd);
}
