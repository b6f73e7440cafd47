/*
 * Builds the ranked-room list once and refreshes its locks and gold on each AttributeChange,
 * without checking whether it is open.
 */
#include "screens/battle/UIRinkedRoomViewController.h"

UIRinkedRoomViewController::UIRinkedRoomViewController() {
    view = CreateView<UIRinkedRoomView>(LayoutUI::Main, ViewDef::RinkRoom);
    RegisterEvent(EventDef::AttributeChange);
}

void UIRinkedRoomViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev == EventDef::AttributeChange && view) view->UpdateUI();
}
