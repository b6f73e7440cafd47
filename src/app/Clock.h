#pragma once
// Millisecond clock sampled once per frame from the engine's game clock (or the wall clock).
// Main thread only, except FrameTime: timers set from the game-server reader thread read it.
#include <atomic>
#include <cstdint>
#include <functional>

#include "app/BaseClass.h"

class Clock : public BaseClass<Clock> {
  public:
    // Where game time comes from: seconds since start and the frame delta in seconds.
    // The engine's Time by default; tests install their own.
    struct Source {
        std::function<float()> time;
        std::function<float()> deltaTime;
    };
    Clock();
    void SetSource(Source source) { source_ = std::move(source); }

    bool UseEngineTime = true;

    void Update();
    void Init();
    std::int64_t FrameTime() const { return frameTime_.load(std::memory_order_relaxed); }
    float FrameTimeSec() const { return static_cast<float>(FrameTime()) / 1000.0f; }
    std::int64_t DeltaTime() const;
    float DeltaTimeSec() const;
    std::int64_t EngineDeltaTime() const;
    static std::int64_t TickToMilliSec(std::int64_t tick) { return tick / 10000; }
    // 100-ns ticks of the current local time since 0001-01-01.
    static std::int64_t LocalNowTicks();

  private:
    std::int64_t Sample() const;

    Source source_;
    std::int64_t beginTime_ = 0;
    std::atomic<std::int64_t> frameTime_{0};  // written by Update only
    std::int64_t lastFrameTime_ = 0;
};
