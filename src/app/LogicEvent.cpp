/*
 * Puts a used record back to its defaults, releasing the objects it held.
 */
#include "app/LogicEvent.h"

void LogicEvent::Reset() {
    Event = EventDef::NONE;
    IntParam0 = -1;
    IntParam1 = -1;
    FloatParam0 = -1.0f;
    FloatParam1 = -1.0f;
    StrParam0.clear();
    StrParam1.clear();
    Object0.reset();
    Object1.reset();
    DicParam0.clear();
}
