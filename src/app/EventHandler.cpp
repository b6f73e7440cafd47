/*
 * Ties a handler's bus registrations to its lifetime by noting each one and undoing the rest on
 * destruction.
 */
#include "app/EventHandler.h"

#include <algorithm>

#include "app/EventMgrHelper.h"

EventHandler::~EventHandler() {
    // The bus may be gone before its handlers, so it is fetched only while it exists.
    if (registered_.empty() || !EventMgrHelper::Exists()) return;
    EventMgrHelper& bus = EventMgrHelper::Ins();
    for (EventDef ev : registered_) bus.UnRegisterEventHandler(ev, this);
}

void EventHandler::HandleEvent(EventDef ev, LogicEvent* le) {
    if (Handler) Handler(ev, le);
}

void EventHandler::RegisterEvent(EventDef ev) {
    EventMgrHelper::Ins().RegisterEventHandler(ev, this);
    registered_.push_back(ev);
}

void EventHandler::UnRegisterEvent(EventDef ev) {
    EventMgrHelper::Ins().UnRegisterEventHandler(ev, this);
    auto it = std::find(registered_.begin(), registered_.end(), ev);
    // Removes one entry, so a second registration stays noted.
    if (it != registered_.end()) registered_.erase(it);
}
