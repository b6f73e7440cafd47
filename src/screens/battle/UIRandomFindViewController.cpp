#include "screens/battle/UIRandomFindViewController.h"

UIRandomFindViewController::UIRandomFindViewController() {
    view = CreateView<UIRandomFindView>(LayoutUI::Main, ViewDef::RomFind);
    mModel = CreateModel<UIRandomFindModel>();
    RegisterEvent(EventDef::AddEnemy);
    RegisterEvent(EventDef::UpdatePkList);
    RegisterEvent(EventDef::IssuedQuestion);
    RegisterEvent(EventDef::AddPlayer);
    RegisterEvent(EventDef::RemovePlayer);
}
