/*
 * Drives the timers with a hand-set clock, so every firing time is exact. A frame sets the clock
 * and then ticks the manager, which calls the handlers whose elapsed time is strictly greater than
 * their period. The tests pin down what happens when handlers set, kill or replace timers during
 * that walk, and the last two cover the clock itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ClockTimerTest.h"
#include "app/TimerManager.h"

namespace {

class TimerManagerTest : public ::testing::Test {
  protected:
    // One frame: sample the clock, then tick the timers, as APP.Update does.
    void Frame(std::int64_t ms) {
        // The clock moves first, so that the handlers and the timers they set see the time of this
        // frame.
        mc.Set(ms);
        tm.Update();
    }
    // Must be declared before the manager: members are built in this order, and the manager is
    // constructed from this clock.
    ManualClock mc;
    TimerManager tm{mc.clock};
};

TEST_F(TimerManagerTest, FiresOnlyAfterMoreThanThePeriodCountedFromLastFiring) {
    std::vector<std::int64_t> fired;
    mc.Set(5000);
    tm.SetTimer(TimerID::lifeDown, 1000, [&] { fired.push_back(mc.clock.FrameTime()); });
    // At 6000 exactly 1000 ms have passed, which is not more than the period. Firing at 6005 makes
    // that the new begin time, so 7005 is again exactly 1000 and stays quiet.
    Frame(6000);
    EXPECT_TRUE(fired.empty());
    Frame(6005);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{6005}));
    Frame(7005);
    EXPECT_EQ(fired.size(), 1u);
    Frame(9500);  // missed periods are not made up: once per frame
    EXPECT_EQ(fired, (std::vector<std::int64_t>{6005, 9500}));
}

TEST_F(TimerManagerTest, SettingARunningIdIsIgnoredUntilKilled) {
    std::vector<std::string> fired;
    Frame(0);
    tm.SetTimer(TimerID::InSearch, 1000, [&] { fired.push_back("h1"); });
    // Ignored entirely, handler and period alike, because the id is still running.
    tm.SetTimer(TimerID::InSearch, 10, [&] { fired.push_back("h2"); });
    EXPECT_EQ(tm.GetCount(), 1);
    EXPECT_EQ(tm.GetTimer(TimerID::InSearch)->Elapse, 1000);
    // Killing only marks the entry: lookups no longer find it, but it is counted until the next
    // tick removes it.
    tm.KillTimer(TimerID::InSearch);
    EXPECT_EQ(tm.GetTimer(TimerID::InSearch), nullptr);
    tm.SetTimer(TimerID::InSearch, 1000, [&] { fired.push_back("h3"); });
    EXPECT_EQ(tm.GetCount(), 2);  // both entries until the next tick
    Frame(1001);
    EXPECT_EQ(fired, (std::vector<std::string>{"h3"}));
    EXPECT_EQ(tm.GetCount(), 1);
}

TEST_F(TimerManagerTest, SecondKillHitsTheNewTimer) {
    int oldRuns = 0, newRuns = 0;
    Frame(0);
    tm.SetTimer(TimerID::MatchDown, 100, [&] { ++oldRuns; });
    tm.KillTimer(TimerID::MatchDown);
    tm.SetTimer(TimerID::MatchDown, 100, [&] { ++newRuns; });
    // The killed first entry is still in the list, so this kill must skip it and reach the second
    // one.
    tm.KillTimer(TimerID::MatchDown);
    Frame(500);
    EXPECT_EQ(oldRuns + newRuns, 0);
    EXPECT_EQ(tm.GetCount(), 0);
}

TEST_F(TimerManagerTest, OnceTimerRunsOnceAtLeastTwoMsLater) {
    int runs = 0;
    Frame(100);
    // With a period of 1, one elapsed millisecond at 101 is not enough; the timer fires at 102,
    // when two have passed.
    tm.SetOnceTimer(1, [&] { ++runs; });
    Frame(101);
    EXPECT_EQ(runs, 0);
    Frame(102);
    EXPECT_EQ(runs, 1);
    for (std::int64_t t = 200; t < 2000; t += 100) Frame(t);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(tm.GetCount(), 0);
}

TEST_F(TimerManagerTest, AutomaticIdsStartAtSixteen) {
    auto a = tm.SetTimer(1000, nullptr);
    // Repeating and one-shot timers draw their ids from the same counter.
    auto b = tm.SetOnceTimer(1000, [] {});
    EXPECT_EQ(a->EventID, 16);
    EXPECT_EQ(b->EventID, 17);
}

TEST_F(TimerManagerTest, HandlerReplacingItselfCountsFromCurrentFrame) {
    std::vector<std::string> fired;
    Frame(0);
    tm.SetTimer(TimerID::TeamWait, 1000, [&] {
        fired.push_back("old");
        EXPECT_EQ(tm.CurTimer()->EventID, static_cast<int>(TimerID::TeamWait));
        // The handler has to end its own timer first, or setting the same id again would be
        // ignored.
        tm.KillCurTimer();
        tm.SetTimer(TimerID::TeamWait, 300, [&] { fired.push_back("new"); });
    });
    Frame(1001);
    EXPECT_EQ(fired, (std::vector<std::string>{"old"}));
    EXPECT_EQ(tm.CurTimer(), nullptr);
    // The replacement began at 1001, so 1301 is exactly its period of 300 and only 1302 exceeds
    // it.
    Frame(1301);
    EXPECT_EQ(fired.size(), 1u);
    Frame(1302);
    EXPECT_EQ(fired, (std::vector<std::string>{"old", "new"}));
}

TEST_F(TimerManagerTest, WalkRulesForTimersAddedOrKilledByHandlers) {
    std::vector<std::string> fired;
    Frame(0);
    tm.SetTimer(TimerID::TopicCountdown, 10, [&] {
        fired.push_back("a");
        tm.KillTimer(TimerID::MusicEff);  // later in this walk
        // Even with a period of 0 the new timer needs a later frame, since no time has passed
        // since it was set.
        tm.SetTimer(TimerID::Detectingmissedquestions, 0, [&] { fired.push_back("added"); });
    });
    tm.SetTimer(TimerID::MusicEff, 10, [&] { fired.push_back("killed"); });
    Frame(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    Frame(101);  // the added timer is considered from this tick on
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "added"}));
}

TEST_F(TimerManagerTest, HandlerErrorIsSwallowedAndOthersFire) {
    int after = 0;
    Frame(0);
    tm.SetTimer(TimerID::test, 10, [] { throw std::runtime_error("bad"); });
    tm.SetTimer(TimerID::testAddenemy, 10, [&] { ++after; });
    // The exception stays within the tick: the next timer still fires, and the current timer is
    // cleared although its handler never returned.
    EXPECT_NO_THROW(Frame(50));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(tm.CurTimer(), nullptr);
}

TEST_F(TimerManagerTest, ModifyAndResetKeepOrMoveTheBeginTime) {
    int runs = 0;
    Frame(0);
    tm.SetTimer(TimerID::lifeDown, 1000, [&] { ++runs; });
    Frame(400);
    ASSERT_NE(tm.ModifyTimerElapse(TimerID::lifeDown, 500), nullptr);
    Frame(501);  // measured from the unchanged begin time 0
    EXPECT_EQ(runs, 1);
    Frame(900);
    // Moves the begin time from the firing at 501 to 900. Without it 599 ms would have passed at
    // 1100 and the timer would fire; now it waits until 1401, when 501 have.
    tm.ResetBeginTime(TimerID::lifeDown);
    Frame(1100);
    EXPECT_EQ(runs, 1);
    Frame(1401);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(tm.ModifyTimerElapse(TimerID::Invite, 1), nullptr);
    EXPECT_EQ(tm.ResetBeginTime(TimerID::Invite), nullptr);
    tm.Reset();
    EXPECT_EQ(tm.GetCount(), 0);
}

TEST(Clock, SamplesEngineTimeOncePerFrameInMilliseconds) {
    ManualClock mc;
    mc.seconds = 2.5f;
    EXPECT_EQ(mc.clock.FrameTime(), 0);  // only Update samples
    mc.clock.Update();
    EXPECT_EQ(mc.clock.FrameTime(), 2500);
    EXPECT_FLOAT_EQ(mc.clock.FrameTimeSec(), 2.5f);
    mc.delta = 0.0169f;
    // 16.9 ms is cut to whole milliseconds, not rounded.
    EXPECT_EQ(mc.clock.DeltaTime(), 16);
    mc.clock.Init();  // origin moves to the current sample
    EXPECT_EQ(mc.clock.FrameTime(), 0);
    mc.seconds = 3.0f;
    mc.clock.Update();
    EXPECT_EQ(mc.clock.FrameTime(), 500);
    // There are 10,000 ticks to a millisecond, and the remainder is dropped.
    EXPECT_EQ(Clock::TickToMilliSec(123456789), 12345);
}

TEST(Clock, WallClockModeNeverReportsNegativeDelta) {
    ManualClock mc;
    mc.clock.UseEngineTime = false;
    mc.clock.Update();
    mc.clock.Update();
    // Zero is allowed, since the two updates may fall within the same millisecond.
    EXPECT_GE(mc.clock.DeltaTime(), 0);
    // Local-time ticks since 0001-01-01: far beyond the Unix epoch's tick count.
    EXPECT_GT(mc.clock.FrameTime(), 621355968000000000LL / 10000);
}

}  // namespace
