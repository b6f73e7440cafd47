/*
 * Creates the profile view and passes it two kinds of event: ability updates re-evaluate the
 * entries for the local player, achievement updates look for newly earned medals.
 */
#include "screens/progression/UIPlayerInfoViewController.h"

#include <memory>

#include "net/http/Player.h"
#include "screens/progression/ProgressionUi.h"
#include "ui/framework/ViewHelpers.h"

UIPlayerInfoViewController::UIPlayerInfoViewController() {
    view = CreateView<UIPlayerInfoView>(LayoutUI::Main, ViewDef::PlayerInfo);
    RegisterEvent(EventDef::UpdateAbility);
    RegisterEvent(EventDef::UpdateAchievement);
}

void UIPlayerInfoViewController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (!view) return;
    if (ev == EventDef::UpdateAbility) {
        Player& self = ViewHelpers::LocalPlayer();
        // Aliasing an empty shared_ptr gives a pointer without ownership, so dropping it never
        // deletes the local player.
        view->player = std::shared_ptr<Player>(std::shared_ptr<Player>{}, &self);  // lives for the run
        view->UpdateItem();
    } else if (ev == EventDef::UpdateAchievement) {
        view->CheckActive();
    }
}
