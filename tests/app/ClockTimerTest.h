#pragma once
// A clock driven by the test instead of the engine: Set(ms) makes the next Clock::Update
// sample exactly `ms`.
#include <cmath>
#include <cstdint>

#include "app/Clock.h"

class ManualClock {
  public:
    ManualClock() {
        clock.SetSource({[this] { return seconds; }, [this] { return delta; }});
    }
    // The float whose single-precision product with 1000 truncates to `ms`.
    static float SecondsFor(std::int64_t ms) {
        float s = static_cast<float>(ms) / 1000.0f;
        while (static_cast<std::int64_t>(s * 1000.0f) < ms) s = std::nextafter(s, 1e9f);
        while (static_cast<std::int64_t>(s * 1000.0f) > ms) s = std::nextafter(s, -1e9f);
        return s;
    }
    void Set(std::int64_t ms) {
        seconds = SecondsFor(ms);
        clock.Update();
    }
    float seconds = 0;
    float delta = 0.016f;
    Clock clock;
};
