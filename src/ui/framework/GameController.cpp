#include "ui/framework/GameController.h"

#include <any>
#include <functional>

#include "app/LogicEvent.h"

GameController::GameController() {
    RegisterEvent(EventDef::Callback);
}

void GameController::HandleEvent(EventDef ev, LogicEvent* le) {
    BaseController::HandleEvent(ev, le);
    if (ev != EventDef::Callback || !le) return;
    // Anything else in Object0 is ignored.
    if (auto* action = std::any_cast<std::function<void()>>(&le->Object0)) {
        // Copied out: the action may push events, and the record is reused after dispatch.
        std::function<void()> run = *action;
        if (run) run();
    }
}
