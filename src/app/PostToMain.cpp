/*
 * Hands the action to the event queue, wrapped in std::any.
 */
#include "app/PostToMain.h"

#include <any>

#include "app/EventMgrHelper.h"

void PostToMain(std::function<void()> action) {
    EventMgrHelper::Ins().PushEventEx(EventDef::Callback, std::any(std::move(action)), std::any());
}
