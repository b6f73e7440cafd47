#include "screens/progression/UIDailyTaskViewController.h"

UIDailyTaskViewController::UIDailyTaskViewController() {
    view = CreateView<UIdailytaskView>(LayoutUI::Popup, ViewDef::Task);
    mModel = CreateModel<DailyTaskModel>();
    RegisterEvent(EventDef::UpdateMission);
}
