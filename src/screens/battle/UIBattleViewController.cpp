#include "screens/battle/UIBattleViewController.h"

UIBattleViewController::UIBattleViewController() {
    view = CreateView<UIBattleView>(LayoutUI::Main, ViewDef::Battle);
    mModel = CreateModel<UIbattleModel>();
    RegisterEvent(EventDef::IssuedQuestion);
    RegisterEvent(EventDef::AnswerResult);
    RegisterEvent(EventDef::UseProp);
    RegisterEvent(EventDef::PKEnd);
    RegisterEvent(EventDef::questionEnd);
}
