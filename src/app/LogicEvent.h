#pragma once
// One event record of the bus: an identifier and a fixed set of parameter slots.
// Records are pooled and belong to the bus between pushes: a handler copies the slots it
// needs before HandleEvent returns, or sets Locked to take the record out of circulation.
#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "app/EventDef.h"

class LogicEvent {
  public:
    EventDef Event = EventDef::NONE;
    std::int32_t IntParam0 = -1;
    std::int32_t IntParam1 = -1;
    float FloatParam0 = -1.0f;
    float FloatParam1 = -1.0f;
    std::string StrParam0;
    std::string StrParam1;
    std::any Object0;
    std::any Object1;
    bool Locked = false;  // not touched by Reset
    std::map<std::string, std::int32_t> DicParam0;

    // Back to the reset values (Locked kept). Strings keep their storage for reuse.
    void Reset();
};
