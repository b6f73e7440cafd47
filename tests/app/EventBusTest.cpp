/*
 * Exercises the event bus through its public calls: pushed events wait in a queue until Dispatch,
 * go to the handlers registered for them, and their records then normally return to a bounded
 * pool. The recording handler copies what it sees during delivery, since a pooled record is reset,
 * and its hook lets a test push, unregister or throw in the middle of a dispatch. Fixture tests
 * start from a freshly initialised bus, so pool and pending counts begin at zero. The last test
 * checks the pool template without a bus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/EventMgrHelper.h"
#include "app/MemoryPool.h"
#include "support/LogCapture.h"

namespace {

// Records what it saw; `onEvent` lets a test act inside the dispatch.
class RecordingHandler : public EventHandler {
  public:
    // The slots are copied while the record is live. The record pointer is kept only to compare
    // identity: after the dispatch the record may be reset, reused or released, so nothing should
    // be read through it.
    struct Seen {
        EventDef ev;
        const LogicEvent* record;
        int int0, int1;
        std::string str0;
    };
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        // The base class runs the optional Handler function, so an override that skips this call
        // would silence it.
        EventHandler::HandleEvent(ev, le);
        // Noted before the hook runs, so a hook that throws or unregisters still leaves its
        // delivery counted.
        seen.push_back({ev, le, le->IntParam0, le->IntParam1, le->StrParam0});
        if (onEvent) onEvent(ev, le);
    }
    std::vector<Seen> seen;
    std::function<void(EventDef, LogicEvent*)> onEvent;
};

// Runs Callback actions, as the game controller does.
class CallbackRunner : public EventHandler {
  public:
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        if (ev != EventDef::Callback) return;
        // The pointer form of any_cast gives null when the type differs, so other payloads are
        // passed over without an exception. The match is exact: a bare lambda stored in Object0
        // would not run, it must be wrapped in std::function<void()> first.
        if (auto* fn = std::any_cast<std::function<void()>>(&le->Object0)) (*fn)();
    }
};

class EventBusTest : public ::testing::Test {
  protected:
    void SetUp() override { bus.Init(); }
    EventMgrHelper bus;
};

TEST_F(EventBusTest, PushDuringDispatchWaitsForNextFrame) {
    RecordingHandler h;
    bus.RegisterEventHandler(EventDef::UpdateProp, &h);
    bus.RegisterEventHandler(EventDef::UpdateRank, &h);
    h.onEvent = [&](EventDef ev, LogicEvent*) {
        // UpdateRank has a handler too, so if it is missing from the first dispatch that can only
        // be because it was held back.
        if (ev == EventDef::UpdateProp) bus.PushEvent(EventDef::UpdateRank);
    };
    bus.PushEvent(EventDef::UpdateProp, 7);
    bus.Dispatch();
    ASSERT_EQ(h.seen.size(), 1u);
    EXPECT_EQ(h.seen[0].ev, EventDef::UpdateProp);
    // GetCount covers pending events only: UpdateProp has left the queue and UpdateRank, pushed by
    // the hook, is the one still waiting.
    EXPECT_EQ(bus.GetCount(), 1);
    bus.Dispatch();
    ASSERT_EQ(h.seen.size(), 2u);
    EXPECT_EQ(h.seen[1].ev, EventDef::UpdateRank);
    EXPECT_EQ(bus.GetCount(), 0);
}

TEST_F(EventBusTest, EventsArriveInPushOrderWithTheirSlots) {
    RecordingHandler h;
    for (EventDef ev : {EventDef::UpdateProp, EventDef::JoinRoomConfirm, EventDef::floating})
        bus.RegisterEventHandler(ev, &h);
    // The two floating events stand first and last, so a bus that grouped deliveries by event type
    // would fail the order checks.
    bus.PushEvent(EventDef::floating, 0, 0, "hello");
    bus.PushEvent(EventDef::UpdateProp, 12);
    bus.PushEvent(EventDef::JoinRoomConfirm, 1001, 2);
    bus.PushEvent(EventDef::floating, 0, 0, "again");
    bus.Dispatch();
    ASSERT_EQ(h.seen.size(), 4u);
    EXPECT_EQ(h.seen[0].str0, "hello");
    EXPECT_EQ(h.seen[1].int0, 12);
    // Only one number was pushed, so the second slot holds its default of -1, not 0.
    EXPECT_EQ(h.seen[1].int1, -1);
    EXPECT_EQ(h.seen[2].int0, 1001);
    EXPECT_EQ(h.seen[2].int1, 2);
    EXPECT_EQ(h.seen[3].str0, "again");
}

TEST_F(EventBusTest, CheckSameEventLooksOnlyAtPendingEvents) {
    RecordingHandler h;
    bus.RegisterEventHandler(EventDef::UpdateMission, &h);
    bus.PushEvent(EventDef::UpdateMission);
    bus.PushEvent(EventDef::UpdateMission, -1, -1, "", "", true);  // one is pending: dropped
    EXPECT_EQ(bus.GetCount(), 1);
    bool pushedDuring = false;
    h.onEvent = [&](EventDef, LogicEvent*) {
        // Only the first delivery pushes, so the second dispatch leaves the queue as it found it.
        if (pushedDuring) return;
        pushedDuring = true;
        // The one being dispatched is not pending any more, so this is queued.
        bus.PushEvent(EventDef::UpdateMission, -1, -1, "", "", true);
        EXPECT_TRUE(bus.ExistEvent(EventDef::UpdateMission));
    };
    bus.Dispatch();
    EXPECT_EQ(h.seen.size(), 1u);
    EXPECT_EQ(bus.GetCount(), 1);
    // The event queued by the hook is still pending, so this call adds nothing and the count stays
    // at 1.
    bus.PushEventWhenNotExist(EventDef::UpdateMission);
    EXPECT_EQ(bus.GetCount(), 1);
    bus.Dispatch();
    EXPECT_EQ(h.seen.size(), 2u);
}

TEST_F(EventBusTest, HandlersShareOneRecordInRegistrationOrder) {
    std::vector<std::string> order;
    RecordingHandler battle, find, wait;
    battle.onEvent = [&](EventDef, LogicEvent*) { order.push_back("battle"); };
    find.onEvent = [&](EventDef, LogicEvent*) { order.push_back("find"); };
    wait.onEvent = [&](EventDef, LogicEvent*) { order.push_back("wait"); };
    bus.RegisterEventHandler(EventDef::IssuedQuestion, &battle);
    bus.RegisterEventHandler(EventDef::IssuedQuestion, &find);
    bus.RegisterEventHandler(EventDef::IssuedQuestion, &wait);
    bus.PushEvent(EventDef::IssuedQuestion, 42, 3);
    bus.Dispatch();
    EXPECT_EQ(order, (std::vector<std::string>{"battle", "find", "wait"}));
    // The size check comes first because seen[0] is read right after it. Comparing addresses
    // proves that the handlers got the same record; equal slot values alone would also pass with a
    // copy for each handler.
    for (auto* h : {&battle, &find, &wait}) {
        ASSERT_EQ(h->seen.size(), 1u);
        EXPECT_EQ(h->seen[0].record, battle.seen[0].record);
        EXPECT_EQ(h->seen[0].int0, 42);
        EXPECT_EQ(h->seen[0].int1, 3);
    }
}

TEST_F(EventBusTest, PoolKeepsAtMostFiftyFreeRecords) {
    RecordingHandler h;
    bus.RegisterEventHandler(EventDef::AnswerResult, &h);
    // All 60 are pushed before any dispatch, so none can reuse another's record. When they come
    // back, the first 50 fill the pool and the last 10 are let go. The payload values give the
    // reset checks below something to clear.
    for (int i = 0; i < 60; ++i) bus.PushEventEx(EventDef::AnswerResult, true, 1000 + i, 1, i);
    bus.Dispatch();
    EXPECT_EQ(h.seen.size(), 60u);
    EXPECT_EQ(bus.PoolCount(), 50u);
    // Recycled records come back reset, oldest first.
    LogicEvent* le = bus.CreateLogicEvent();
    // The first record delivered was the first one returned, so it is among the 50 kept and its
    // address can still be compared.
    EXPECT_EQ(le, h.seen[0].record);
    EXPECT_EQ(le->Event, EventDef::NONE);
    EXPECT_EQ(le->IntParam0, -1);
    EXPECT_FALSE(le->Object0.has_value());
    EXPECT_FALSE(le->Object1.has_value());
    EXPECT_EQ(le->FloatParam0, -1.0f);
    // The reset left the event at NONE, so a type with a registered handler has to be set before
    // the push. Taking the record out left 49 in the pool, and this delivery brings it back to 50.
    le->Event = EventDef::AnswerResult;
    bus.PushEvent(le);  // hand it back through a dispatch
    bus.Dispatch();
    EXPECT_EQ(bus.PoolCount(), 50u);
}

TEST_F(EventBusTest, MissingAndEmptiedHandlerLists) {
    LogCapture log;
    // No handler was ever registered for this event, so there is no list to find: the bus logs it
    // and the record does not reach the pool.
    bus.PushEvent(EventDef::UpdateProp);
    bus.Dispatch();
    EXPECT_EQ(log.Count("event = UpdateProp not find Handler"), 1);
    EXPECT_EQ(bus.PoolCount(), 0u);  // released, not pooled

    RecordingHandler h;
    bus.RegisterEventHandler(EventDef::UpdateRank, &h);
    // Removing the last handler leaves an empty list, which is a different case from no list: the
    // dispatch is silent and the record is pooled as usual.
    bus.UnRegisterEventHandler(EventDef::UpdateRank, &h);
    bus.UnRegisterEventHandler(EventDef::UpdateRank, &h);  // absent: nothing
    // Drops the message of the first half, so the check for an empty log covers only the dispatch
    // below.
    log.Clear();
    bus.PushEvent(EventDef::UpdateRank);
    bus.Dispatch();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(bus.PoolCount(), 1u);
    EXPECT_TRUE(h.seen.empty());
}

TEST_F(EventBusTest, UnregisterRemovesOnlyTheFirstOccurrence) {
    RecordingHandler h;
    bus.RegisterEventHandler(EventDef::UpdateFriends, &h);
    bus.RegisterEventHandler(EventDef::UpdateFriends, &h);
    // Two registrations less one removal leave one delivery. Each registration therefore needs its
    // own removal.
    bus.UnRegisterEventHandler(EventDef::UpdateFriends, &h);
    bus.PushEvent(EventDef::UpdateFriends);
    bus.Dispatch();
    EXPECT_EQ(h.seen.size(), 1u);
}

// A handler that leaves (or removes another) during a delivery must not make the next one
// miss that event; the one removed is not called afterwards, and the next event skips it.
TEST_F(EventBusTest, UnregisterDuringDeliveryKeepsTheOthersInLine) {
    struct Case {
        const char* what;
        int remover;  // index of the handler that unregisters
        int removed;  // index of the handler it unregisters
        std::vector<std::size_t> firstEvent, secondEvent;  // how often A, B, C saw each event
    };
    // When A removes itself, B moves into its place. A plain index loop would then step over B and
    // give {1, 0, 1} for the first event where {1, 1, 1} is wanted. Removing B from A must have
    // the opposite effect: B has not had its turn yet and must not get it.
    const Case cases[] = {
        {"A removes itself", 0, 0, {1, 1, 1}, {0, 1, 1}},
        {"B removes itself", 1, 1, {1, 1, 1}, {1, 0, 1}},
        {"A removes B, still ahead", 0, 1, {1, 0, 1}, {1, 0, 1}},
        {"C removes A, already called", 2, 0, {1, 1, 1}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own bus, so removals made in one case do not change who is registered
        // in the next.
        EventMgrHelper local;
        local.Init();
        RecordingHandler h[3];
        for (auto& each : h) local.RegisterEventHandler(EventDef::UpdateRank, &each);
        // Limits the removal to one delivery, since the remover may see the second event as well.
        bool done = false;
        h[c.remover].onEvent = [&](EventDef ev, LogicEvent*) {
            if (done) return;
            done = true;
            local.UnRegisterEventHandler(ev, &h[c.removed]);
        };
        local.PushEvent(EventDef::UpdateRank);
        local.Dispatch();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(h[i].seen.size(), c.firstEvent[i]) << "handler " << i;
        local.PushEvent(EventDef::UpdateRank);
        local.Dispatch();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(h[i].seen.size(), c.firstEvent[i] + c.secondEvent[i]) << "handler " << i;
    }
}

TEST_F(EventBusTest, HandlerErrorIsLoggedAndDispatchGoesOn) {
    LogCapture log;
    RecordingHandler first, second;
    first.onEvent = [](EventDef, LogicEvent*) { throw std::runtime_error("boom"); };
    bus.RegisterEventHandler(EventDef::PKEnd, &first);
    bus.RegisterEventHandler(EventDef::PKEnd, &second);
    // The second handler listens to both events, so its two entries show two things: the throw
    // stops neither the remaining handlers of PKEnd nor the next event in the queue.
    bus.RegisterEventHandler(EventDef::questionEnd, &second);
    bus.PushEvent(EventDef::PKEnd);
    bus.PushEvent(EventDef::questionEnd);
    bus.Dispatch();
    EXPECT_EQ(log.Count("PKEnd boom"), 1);
    ASSERT_EQ(second.seen.size(), 2u);
    EXPECT_EQ(second.seen[1].ev, EventDef::questionEnd);
}

TEST_F(EventBusTest, CallbackRunsOnceDuringNextDispatch) {
    CallbackRunner runner;
    bus.RegisterEventHandler(EventDef::Callback, &runner);
    int runs = 0;
    bus.PushEventEx(EventDef::Callback, std::function<void()>([&] { ++runs; }), {});
    // A payload of the wrong type must pass through the runner quietly. If it were called or
    // threw, the run count or the log would be affected.
    bus.PushEventEx(EventDef::Callback, std::string("not an action"), {});
    EXPECT_EQ(runs, 0);
    bus.Dispatch();
    EXPECT_EQ(runs, 1);
    // The queue is empty by now, so a second run would mean that the delivered callback had been
    // kept.
    bus.Dispatch();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventBusTest, LockedRecordLeavesCirculation) {
    RecordingHandler h;
    LogicEvent* kept = nullptr;
    h.onEvent = [&](EventDef, LogicEvent* le) {
        // Setting the flag during delivery is early enough: the bus looks at it after the handlers
        // and then neither resets the record nor pools it, so the pointer stays readable after
        // Dispatch.
        le->Locked = true;
        kept = le;
    };
    bus.RegisterEventHandler(EventDef::UseProp, &h);
    bus.PushEvent(EventDef::UseProp, 5, 9);
    bus.Dispatch();
    EXPECT_EQ(bus.PoolCount(), 0u);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->IntParam0, 5);  // not reset, still readable
    EXPECT_EQ(kept->IntParam1, 9);
}

TEST_F(EventBusTest, HandlerOptionalFunctionRunsFromBase) {
    EventHandler plain;
    int calls = 0;
    // A plain EventHandler needs no subclass: its own HandleEvent calls this function with the
    // same arguments an override would get.
    plain.Handler = [&](EventDef ev, LogicEvent* le) {
        EXPECT_EQ(ev, EventDef::UpdateAbility);
        EXPECT_EQ(le->StrParam1, "x");
        ++calls;
    };
    bus.RegisterEventHandler(EventDef::UpdateAbility, &plain);
    bus.PushEvent(EventDef::UpdateAbility, -1, -1, "", "x");
    bus.Dispatch();
    EXPECT_EQ(calls, 1);
}

TEST(MemoryPool, FifoBoundedAndDisposable) {
    MemoryPool<int> pool(2);
    // An empty pool returns null and creates nothing, so callers must make the object themselves.
    EXPECT_EQ(pool.Alloc(), nullptr);
    auto a = std::make_unique<int>(1);
    auto b = std::make_unique<int>(2);
    auto c = std::make_unique<int>(3);
    int* pa = a.get();
    pool.Free(std::move(a));
    pool.Free(std::move(b));
    pool.Free(std::move(c));  // full: let go
    EXPECT_EQ(pool.Count(), 2u);
    // Followed through: the pool holds 1 and 2, this takes 1, then 4 goes in behind 2, so the next
    // two calls give 2 and 4.
    auto first = pool.Alloc();
    EXPECT_EQ(first.get(), pa);
    pool.Free(std::make_unique<int>(4));
    EXPECT_EQ(*pool.Alloc(), 2);
    EXPECT_EQ(*pool.Alloc(), 4);
    // Puts one object back so that Dispose has something to drop.
    pool.Free(std::move(first));
    pool.Dispose();
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

}  // namespace
