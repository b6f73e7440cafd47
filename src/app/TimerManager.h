#pragma once
// Repeating millisecond timers fired by the per-frame tick (APP.Update, after Clock.Update).
// A timer fires at most once per frame, when more than its period has passed since it was set
// or last fired. Every operation takes the manager's lock, so the reader thread may set
// timers too; handlers run on the main thread with the lock released.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/BaseClass.h"
#include "app/Clock.h"
#include "app/LogicTimer.h"
#include "app/TimerID.h"

class TimerManager : public BaseClass<TimerManager> {
  public:
    using TimerPtr = std::shared_ptr<LogicTimer>;

    TimerManager() : TimerManager(Clock::Ins()) {}
    explicit TimerManager(const Clock& clock) : clock_(clock) {}

    void Init() {}
    // Ignored while a valid timer with that identifier exists.
    void SetTimer(TimerID id, std::int64_t elapse, std::function<void()> handler);
    TimerPtr SetTimer(std::int64_t elapse, std::function<void()> handler);
    // Kills itself before running `action`, so the action runs once.
    TimerPtr SetOnceTimer(std::int64_t elapse, std::function<void()> action);
    void KillTimer(TimerID id) { KillTimer(static_cast<std::int32_t>(id)); }
    void KillTimer(std::int32_t id);
    void KillCurTimer();
    TimerPtr CurTimer();
    TimerPtr GetTimer(TimerID id) { return GetTimer(static_cast<std::int32_t>(id)); }
    TimerPtr GetTimer(std::int32_t id);
    TimerPtr ModifyTimerElapse(TimerID id, std::int64_t elapse) {
        return ModifyTimerElapse(static_cast<std::int32_t>(id), elapse);
    }
    TimerPtr ModifyTimerElapse(std::int32_t id, std::int64_t elapse);
    TimerPtr ResetBeginTime(TimerID id) { return ResetBeginTime(static_cast<std::int32_t>(id)); }
    TimerPtr ResetBeginTime(std::int32_t id);
    void Reset();
    // Entries, killed ones not yet removed included.
    int GetCount();

    void Update();

  private:
    TimerPtr FindValidLocked(std::int32_t id) const;
    TimerPtr AppendLocked(std::int32_t id, std::int64_t elapse, std::function<void()> handler);

    const Clock& clock_;
    std::mutex lock_;  // guards mListTimer, mCurTimer and mTimerID
    std::vector<TimerPtr> mListTimer;
    TimerPtr mCurTimer;
    std::int32_t mTimerID = static_cast<std::int32_t>(TimerID::TIMER_MAX);
};
