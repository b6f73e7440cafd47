#pragma once
// Base of everything that receives bus events (every controller). Main thread only.
#include <functional>
#include <vector>

#include "app/EventDef.h"

class LogicEvent;

class EventHandler {
  public:
    using HandlerFn = std::function<void(EventDef, LogicEvent*)>;

    EventHandler() = default;
    // Unregisters whatever RegisterEvent registered, so the bus never calls a dead handler.
    virtual ~EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // Subclasses override, call this first, then act on `ev`. Runs Handler when it is set.
    virtual void HandleEvent(EventDef ev, LogicEvent* le);
    // Registers with the process-wide bus (EventMgrHelper::Ins).
    void RegisterEvent(EventDef ev);
    void UnRegisterEvent(EventDef ev);

    HandlerFn Handler;

  private:
    std::vector<EventDef> registered_;  // one entry per RegisterEvent still in force
};
