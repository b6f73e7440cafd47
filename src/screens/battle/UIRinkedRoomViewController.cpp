#include "screens/battle/UIRinkedRoomViewController.h"

UIRinkedRoomViewController::UIRinkedRoomViewController() {
    view = CreateView<UIRinkedRoomView>(LayoutUI::Main, ViewDef::RinkRoom);
    RegisterEvent(EventDef::AttributeChange);
}
