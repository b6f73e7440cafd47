#pragma once
// The event bus: senders on any thread push LogicEvents; once per frame (its engine Update)
// the bus hands every event pushed since the last dispatch, in push order, to the handlers
// registered for its identifier. Events pushed during a dispatch wait for the next frame.
// Callback events carry a std::function<void()> in Object0 that GameController runs on the
// main thread (see PostToMain).
//
// Pushes, ExistEvent, GetCount and CreateLogicEvent: any thread. Handler registration and
// dispatch: main thread only.
#include <any>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/EventHandler.h"
#include "app/LogicEvent.h"
#include "app/MemoryPool.h"
#include "app/SingletonObject.h"
#include "app/SpinLock.h"

class EventMgrHelper : public SingletonObject<EventMgrHelper> {
  public:
    static constexpr const char* kName = "EventMgrHelper";
    static constexpr std::size_t kPoolSize = 50;

    EventMgrHelper();
    ~EventMgrHelper() override;

    // Marks the bus ready. Pending events stay where they are: a restart calls Init again and
    // must not strand what is queued.
    void Init();
    bool isInit() const { return isInit_; }

    void PushEvent(EventDef ed, std::int32_t intdata0 = -1, std::int32_t intdata1 = -1,
                   std::string_view strData0 = {}, std::string_view strData1 = {},
                   bool checkSameEvent = false, float floatdata0 = -1.0f, float floatdata1 = -1.0f);
    void PushEventEx(EventDef ed, std::any object0, std::any object1, std::int32_t data0 = -1,
                     std::int32_t data1 = -1, std::string_view strData0 = {}, std::string_view strData1 = {},
                     bool checkSameEvent = false, float floatdata0 = -1.0f, float floatdata1 = -1.0f);
    // Appends a record the caller filled (from CreateLogicEvent); the bus owns it from now on.
    void PushEvent(LogicEvent* le);
    void PushEventWhenNotExist(EventDef ed);
    // Only the pending list is looked at, not a batch being dispatched.
    bool ExistEvent(EventDef ed);
    int GetCount();
    // A record from the pool, or a new one when the pool is empty.
    LogicEvent* CreateLogicEvent();

    void RegisterEventHandler(EventDef ed, EventHandler* handler);
    void UnRegisterEventHandler(EventDef ed, EventHandler* handler);

    // The per-frame dispatch.
    void Update() override { Dispatch(); }
    void Dispatch();

    // Free records held by the pool (tests and benchmarks).
    std::size_t PoolCount();

  private:
    bool ExistLocked(EventDef ed) const;
    LogicEvent* TakeRecordLocked();
    void PushLocked(LogicEvent* le);
    void Deliver(LogicEvent* le);
    void CompactHandlers();

    // The lock and the flag the idle frame polls sit on separate cache lines, so polling
    // does not pull the lock's line away from the producers.
    alignas(64) SpinLock queueLock_;  // guards pending_, current_ and pool_; held briefly
    std::vector<LogicEvent*> pending_[2];
    int current_ = 0;
    MemoryPool<LogicEvent> pool_{kPoolSize};
    // Whether the current pending list holds anything, written under queueLock_: lets an idle
    // frame skip the lock instead of contending with producers.
    alignas(64) std::atomic<bool> hasPending_{false};

    // Main thread only.
    bool isInit_ = false;
    std::map<EventDef, std::vector<EventHandler*>> handlers_;  // null: removed during a delivery
    int deliveryDepth_ = 0;         // deliveries under way (a handler may dispatch again)
    bool needsCompaction_ = false;  // some list holds a null slot
    std::vector<LogicEvent*> toRecycle_;
    std::vector<std::unique_ptr<LogicEvent>> lockedRecords_;  // kept alive for their holders
};
