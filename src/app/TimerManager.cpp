/*
 * Keeps a list of shared timer entries and fires the due ones from Update. Setting a timer appends
 * an entry, while killing one only clears its Valid flag; the next Update erases it. The helpers
 * ending in Locked expect the caller to hold lock_, which is not recursive, so Update releases it
 * around each handler and the handler may call back into the manager. While a handler runs,
 * mCurTimer points at its entry, which is how a once-only timer finds itself.
 */
#include "app/TimerManager.h"

#include <algorithm>

// Killed entries are skipped, so an identifier can be set again as soon as it is killed, even
// before Update erases the old entry.
TimerManager::TimerPtr TimerManager::FindValidLocked(std::int32_t id) const {
    for (const TimerPtr& t : mListTimer)
        if (t->Valid && t->EventID == id) return t;
    return nullptr;
}

TimerManager::TimerPtr TimerManager::AppendLocked(std::int32_t id, std::int64_t elapse,
                                                  std::function<void()> handler) {
    auto t = std::make_shared<LogicTimer>();
    t->EventID = id;
    t->Elapse = elapse;
    t->Handler = std::move(handler);
    t->BeginTime = clock_.FrameTime();
    mListTimer.push_back(t);
    return t;
}

void TimerManager::SetTimer(TimerID id, std::int64_t elapse, std::function<void()> handler) {
    std::scoped_lock lock(lock_);
    const auto raw = static_cast<std::int32_t>(id);
    if (FindValidLocked(raw)) return;
    AppendLocked(raw, elapse, std::move(handler));
}

TimerManager::TimerPtr TimerManager::SetTimer(std::int64_t elapse, std::function<void()> handler) {
    std::scoped_lock lock(lock_);
    return AppendLocked(++mTimerID, elapse, std::move(handler));
}

TimerManager::TimerPtr TimerManager::SetOnceTimer(std::int64_t elapse, std::function<void()> action) {
    // Relies on Update having set mCurTimer to this entry. The kill comes first, so the timer does
    // not repeat even if the action throws.
    return SetTimer(elapse, [this, action = std::move(action)] {
        KillCurTimer();
        if (action) action();
    });
}

void TimerManager::KillTimer(std::int32_t id) {
    std::scoped_lock lock(lock_);
    if (TimerPtr t = FindValidLocked(id)) t->Valid = false;
}

void TimerManager::KillCurTimer() {
    std::scoped_lock lock(lock_);
    // Null unless Update is running a handler, so a call at other times does nothing.
    if (!mCurTimer) return;
    if (TimerPtr t = FindValidLocked(mCurTimer->EventID)) t->Valid = false;
}

TimerManager::TimerPtr TimerManager::CurTimer() {
    std::scoped_lock lock(lock_);
    return mCurTimer;
}

TimerManager::TimerPtr TimerManager::GetTimer(std::int32_t id) {
    std::scoped_lock lock(lock_);
    return FindValidLocked(id);
}

TimerManager::TimerPtr TimerManager::ModifyTimerElapse(std::int32_t id, std::int64_t elapse) {
    std::scoped_lock lock(lock_);
    TimerPtr t = FindValidLocked(id);
    if (t) t->Elapse = elapse;
    return t;
}

TimerManager::TimerPtr TimerManager::ResetBeginTime(std::int32_t id) {
    std::scoped_lock lock(lock_);
    TimerPtr t = FindValidLocked(id);
    if (t) t->BeginTime = clock_.FrameTime();
    return t;
}

void TimerManager::Reset() {
    std::scoped_lock lock(lock_);
    // mTimerID is not rewound, so automatic identifiers handed out earlier do not come back for
    // new timers.
    mListTimer.clear();
}

int TimerManager::GetCount() {
    std::scoped_lock lock(lock_);
    return static_cast<int>(mListTimer.size());
}

void TimerManager::Update() {
    std::unique_lock lock(lock_);
    if (mListTimer.empty()) return;
    const std::int64_t now = clock_.FrameTime();
    // Removal happens only here, so positions stay put while the lock is released below.
    std::erase_if(mListTimer, [](const TimerPtr& t) { return !t->Valid; });
    // Taken before any handler runs, so timers that handlers append wait for the next frame.
    const std::size_t n = mListTimer.size();
    // Re-check the size: a handler may have called Reset.
    for (std::size_t i = 0; i < n && i < mListTimer.size(); ++i) {
        LogicTimer* t = mListTimer[i].get();
        // The comparison is strict: a timer of 1000 set at 5000 is not due at 6000, but is at
        // 6001.
        if (!t->Valid || now - t->BeginTime <= t->Elapse) continue;
        // The next period counts from this frame, not from the due time, so a late frame causes no
        // burst of catch-up calls.
        t->BeginTime = now;
        if (!t->Handler) continue;
        mCurTimer = mListTimer[i];
        TimerPtr keep = mCurTimer;  // the entry may leave the list while its handler runs
        lock.unlock();
        try {
            keep->Handler();
        } catch (...) {
            // A failing timer must not stop the others; the handler owns its error reporting.
        }
        lock.lock();
        mCurTimer.reset();
    }
}
