#include "screens/battle/UISettlementViewController.h"

#include "net/http/PlayerManager.h"
#include "ui/framework/ViewManager.h"

UISettlementViewController::UISettlementViewController() {
    view = CreateView<UISettlementView>(LayoutUI::Main, ViewDef::Settlement);
    mModel = CreateModel<UISettlementModel>();
    RegisterEvent(EventDef::PKEnd);
}

void UISettlementViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev != EventDef::PKEnd) return;
    const PlayerState state = PlayerManager::Ins().GetPlayer().CurrentState();
    if (state != PlayerState::friendsBattle && state != PlayerState::mathBattle) return;
    ViewManager& vm = ViewManager::Ins();
    // The server's end and the client's own end after the last question can both arrive: the
    // settlement already on screen stays as it is, so the battle is reported once.
    if (vm.isShow(ViewDef::Settlement)) return;
    vm.close(ViewDef::Battle);
    vm.open(ViewDef::Settlement);
}
