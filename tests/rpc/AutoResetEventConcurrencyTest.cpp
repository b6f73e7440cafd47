// The blocking call's event: one Set releases one wait, whether the waiter is still spinning or
// already asleep, and a wait without a Set ends at its time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rpc/AutoResetEvent.h"
#include "support/WaitFor.h"

TEST(AutoResetEventConcurrency, OneSetReleasesOneWaitAndResets) {
    AutoResetEvent e;
    e.Set();
    EXPECT_TRUE(e.WaitOne(1000));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.WaitOne(30)) << "the first wait took the signal";
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}

TEST(AutoResetEventConcurrency, SetFromAnotherThreadWakesASpinningOrSleepingWaiter) {
    for (int round = 0; round < 50; ++round) {
        AutoResetEvent e;
        std::atomic<bool> ready{false}, woke{false};
        std::thread waiter([&] {
            EXPECT_FALSE(e.WaitOne(1)) << "nothing set yet";  // through the spin into a sleep
            ready = true;
            woke = e.WaitOne(0);
        });
        ASSERT_TRUE(WaitFor([&] { return ready.load(); }));
        e.Set();
        EXPECT_TRUE(WaitFor([&] { return woke.load(); })) << "round " << round;
        waiter.join();
    }
}

TEST(AutoResetEventConcurrency, TwoWaitersOneSetOneWakes) {
    AutoResetEvent e;
    std::atomic<int> woke{0}, done{0};
    auto wait = [&] {
        if (e.WaitOne(400)) ++woke;
        ++done;
    };
    std::thread a(wait), b(wait);
    e.Set();
    ASSERT_TRUE(WaitFor([&] { return done.load() == 2; }));
    a.join();
    b.join();
    EXPECT_EQ(woke.load(), 1);
}
