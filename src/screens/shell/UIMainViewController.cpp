/*
 * Recomputes the menu's red dot on each UpdateMission event by checking the local player's
 * missions against the task table.
 */
#include "screens/shell/UIMainViewController.h"

#include "config/TaskConfig.h"
#include "net/http/PlayerManager.h"

UIMainViewController::UIMainViewController() {
    view = CreateView<UIMainView>(LayoutUI::Main, ViewDef::Main);
    RegisterEvent(EventDef::UpdateMission);
}

void UIMainViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev == EventDef::UpdateMission && view) view->ShowRed(HasRewardToClaim());
}

bool UIMainViewController::HasRewardToClaim() {
    const Player& p = PlayerManager::Ins().GetPlayer();
    if (!p.missionList) return false;
    for (const MissionListReceiveInfo& m : *p.missionList) {
        const TaskConfigItem* row = TaskConfig::Get(m.mission.id);
        // A mission without a task row never lights the dot. With target 3, progress 3 counts and
        // 2 does not.
        if (row && m.progress >= row->target && !m.gainreward) return true;
    }
    return false;
}
