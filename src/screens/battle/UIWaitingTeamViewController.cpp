#include "screens/battle/UIWaitingTeamViewController.h"

UIWaitingTeamViewController::UIWaitingTeamViewController() {
    view = CreateView<UIWaitingTeamView>(LayoutUI::Main, ViewDef::WaitTeam);
    mModel = CreateModel<WaitingTeamModel>();
    RegisterEvent(EventDef::UpdateTeam);
    RegisterEvent(EventDef::JoinRoomConfirm);
    RegisterEvent(EventDef::UpdatePkList);
    RegisterEvent(EventDef::IssuedQuestion);
    RegisterEvent(EventDef::UpdateTeamItem);
    RegisterEvent(EventDef::UpdateTeamState);
}
