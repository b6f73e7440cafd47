#pragma once
// One repeating timer of TimerManager. Main thread only once created.
#include <cstdint>
#include <functional>

class LogicTimer {
  public:
    std::int64_t Elapse = 1000;  // period in ms
    std::int32_t EventID = 0;    // a TimerID value or an automatic identifier
    std::int64_t BeginTime = 0;  // Clock FrameTime when set or last fired
    bool Valid = true;           // false once killed; removed at the next tick
    std::function<void()> Handler;
};
