/*
 * Puts load on what worker threads share with the main thread: the event bus, the spin lock,
 * timers, posted actions and the on-screen log. In the bus, timer and posting tests the test
 * thread plays the main thread and calls Dispatch or Update from inside WaitFor until the expected
 * counts are reached. Workers are joined before the final checks, so plain counters can be read
 * without a lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include "ClockTimerTest.h"

#include "app/EventMgrHelper.h"
#include "app/Logger.h"
#include "app/PostToMain.h"
#include "app/SpinLock.h"
#include "app/TimerManager.h"
#include "engine/Engine.h"
#include "support/WaitFor.h"

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 5000;

// Checks every producer's sequence arrives complete and in order; runs Callback actions.
class OrderChecker : public EventHandler {
  public:
    // Runs inside Dispatch on the test thread, which is why the counters need no atomics.
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        if (ev == EventDef::Callback) {
            if (auto* fn = std::any_cast<std::function<void()>>(&le->Object0)) (*fn)();
            return;
        }
        // The first number names the producer, the second is its running number. The expected
        // number advances only on a match, so a gap keeps counting: if 7 is lost, 8 and all later
        // events are compared with 7 and become faults.
        const int p = le->IntParam0;
        // The range test comes first because p is used as an index into next.
        if (p < 0 || p >= kProducers || le->IntParam1 != next[p] || le->StrParam0 != "room-42")
            ++faults;
        else
            ++next[p];
        // Faulty events count as well, so wrong order shows up as faults and not as a timeout.
        ++received;
    }
    int next[kProducers] = {};
    int faults = 0;
    int received = 0;
};

TEST(EventBusConcurrency, ProducersPushWhileMainThreadDispatches) {
    EventMgrHelper bus;
    bus.Init();
    OrderChecker checker;
    bus.RegisterEventHandler(EventDef::IssuedQuestion, &checker);
    bus.RegisterEventHandler(EventDef::Callback, &checker);

    std::atomic<int> callbacksRun{0};
    const auto mainId = std::this_thread::get_id();
    std::atomic<int> offMainRuns{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // The producer number is copied, since the loop goes on changing p while the thread runs.
        producers.emplace_back([&, p] {
            for (int k = 0; k < kPerProducer; ++k) {
                bus.PushEvent(EventDef::IssuedQuestion, p, k, "room-42");
                if (k % 500 == 0) {
                    bus.PushEventEx(EventDef::Callback, std::function<void()>([&] {
                                        if (std::this_thread::get_id() != mainId) ++offMainRuns;
                                        ++callbacksRun;
                                    }),
                                    {});
                    (void)bus.ExistEvent(EventDef::Callback);
                    (void)bus.GetCount();
                }
            }
        });
    }
    // Callbacks go out at k = 0, 500, up to 4500, which makes 10 for each producer and 40 in all,
    // next to 20000 numbered events.
    const int wantCallbacks = kProducers * (kPerProducer / 500);
    const bool done = WaitFor(
        [&] {
            bus.Dispatch();  // one simulated frame
            return checker.received == kProducers * kPerProducer && callbacksRun == wantCallbacks;
        },
        std::chrono::seconds(30));
    for (auto& t : producers) t.join();
    // No producer is left to push now, so this last round delivers whatever remains, and an event
    // too many would break the exact counts below.
    bus.Dispatch();
    EXPECT_TRUE(done);
    EXPECT_EQ(checker.faults, 0);
    EXPECT_EQ(checker.received, kProducers * kPerProducer);
    EXPECT_EQ(callbacksRun.load(), wantCallbacks);
    EXPECT_EQ(offMainRuns.load(), 0);
    // More than 20000 events went through, yet the pool must stay within its limit.
    EXPECT_LE(bus.PoolCount(), EventMgrHelper::kPoolSize);
}

// More threads than this machine may have cores, so holders get preempted and waiters take the
// sleeping path: every increment must count, and nobody may be left asleep on a free lock.
TEST(SpinLockConcurrency, ExcludesAndWakesSleepersUnderOversubscription) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    SpinLock lock;
    long counter = 0;  // plain on purpose: only the lock orders the increments
    // Atomic because the waiting thread reads it without taking the lock under test.
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::scoped_lock guard(lock);
                ++counter;
            }
            ++finished;
        });
    }
    EXPECT_TRUE(WaitFor([&] { return finished == kThreads; }, std::chrono::seconds(30)));
    for (auto& t : threads) t.join();
    // 8 threads with 20000 rounds make 160000. Two holders at once could overwrite each other's
    // increment and leave the total lower.
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST(TimerConcurrency, TimersSetFromOtherThreadsFireOnTheTickingThread) {
    // The timer manager is built on this clock, so the clock is declared first and outlives it.
    ManualClock mc;
    TimerManager tm(mc.clock);
    constexpr int kSetters = 4;
    constexpr int kEach = 200;
    std::atomic<int> fired{0};
    std::atomic<int> inquireFired{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> setters;
    for (int s = 0; s < kSetters; ++s) {
        setters.emplace_back([&] {
            for (int k = 0; k < kEach; ++k) {
                // Each tick below moves the clock by 10 ms, more than the 1 ms and 5 ms delays
                // used here.
                tm.SetOnceTimer(1, [&] { ++fired; });
                // As the game-server reader does: refresh once, then kill itself.
                tm.SetTimer(TimerID::InquireFriends, 5, [&] {
                    ++inquireFired;
                    tm.KillCurTimer();
                });
                (void)tm.GetCount();
                (void)tm.GetTimer(TimerID::InquireFriends);
            }
        });
    }
    std::int64_t now = 0;
    const bool done = WaitFor(
        [&] {
            now += 10;
            mc.Set(now);
            tm.Update();
            return fired == kSetters * kEach;
        },
        std::chrono::seconds(30));
    stop = true;
    for (auto& t : setters) t.join();
    // No setter is running any more, so these ticks give the last refresh timer time to fire and
    // kill itself, which the null check below relies on.
    for (int i = 0; i < 3; ++i) {
        now += 10;
        mc.Set(now);
        tm.Update();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(fired.load(), kSetters * kEach);
    // All 800 calls share one timer ID, so the number of firings depends on how setters and ticks
    // interleave, and only a lower bound holds.
    EXPECT_GE(inquireFired.load(), 1);
    EXPECT_EQ(tm.GetTimer(TimerID::InquireFriends), nullptr);
}

TEST(PostToMainConcurrency, WorkerActionsRunOnTheDispatchingThread) {
    Engine::Ins().Reset();
    Engine::Ins().BindMainThread();
    EventMgrHelper& bus = EventMgrHelper::Ins();  // made on the main thread, as start-up does
    bus.Init();
    OrderChecker runner;
    bus.RegisterEventHandler(EventDef::Callback, &runner);
    const auto mainId = std::this_thread::get_id();
    int ran = 0;  // main thread only: touched inside the actions
    int offMain = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < kProducers; ++w)
        workers.emplace_back([&] {
            for (int k = 0; k < 200; ++k)
                PostToMain([&] {
                    // The comparison adds 1 for an action on the wrong thread and 0 otherwise.
                    offMain += std::this_thread::get_id() != mainId;
                    ++ran;
                });
        });
    const bool done = WaitFor(
        [&] {
            bus.Dispatch();
            return ran == kProducers * 200;
        },
        std::chrono::seconds(30));
    for (auto& t : workers) t.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(offMain, 0);
    // The bus is a singleton and the runner a local, so its pointer must be taken out before the
    // runner is destroyed.
    bus.UnRegisterEventHandler(EventDef::Callback, &runner);
    Engine::Ins().Reset();
}

TEST(LoggerConcurrency, ScreenLinesFromManyThreadsAreNeitherLostNorTorn) {
    Logger::Clear();
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([w] {
            for (int k = 0; k < 500; ++k) Logger::LogUI(fmt::format("w{}-{}", w, k));
        });
    // Reading while the writers are still adding lines exercises reader and writers together; the
    // text itself is not checked yet.
    for (int i = 0; i < 50; ++i) (void)Logger::Text();
    for (auto& t : writers) t.join();
    const std::string text = Logger::Text();
    int lines = 0;
    // Each line brings one line break, so 4 writers with 500 lines must give 2000. A lost line
    // lowers the count.
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 4 * 500);
    EXPECT_NE(text.find("\nw3-499"), std::string::npos);
    Logger::Clear();
}

}  // namespace
