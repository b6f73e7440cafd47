/*
 * Connects the daily-task view to its model and redraws it whenever the missions are updated.
 */
#include "screens/progression/UIDailyTaskViewController.h"

#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/ViewHelpers.h"

UIDailyTaskViewController::UIDailyTaskViewController() {
    view = CreateView<UIdailytaskView>(LayoutUI::Popup, ViewDef::Task);
    mModel = CreateModel<DailyTaskModel>();
    if (view) view->model = mModel;
    RegisterEvent(EventDef::UpdateMission);
}

void UIDailyTaskViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev != EventDef::UpdateMission) return;
    // The model points at the local player's live list, not a copy, and must be set before the
    // view redraws.
    mModel->tasks = &ViewHelpers::LocalPlayer().missionList;
    if (view) view->UpdateUI();
}
