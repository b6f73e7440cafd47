/*
 * Lets eight threads make the first request for one singleton together and checks that they share
 * a single, fully built instance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/BaseClass.h"

namespace {

// Atomic because, if creation were not exclusive, several constructors could count at once.
std::atomic<int> gConstructed{0};

class SlowToBuild : public BaseClass<SlowToBuild> {
  public:
    SlowToBuild() {
        ++gConstructed;
        // Widen the window in which a second thread could slip past the first test.
        std::this_thread::yield();
    }
    int value = 7;
};

TEST(BaseClassConcurrency, FirstUseFromManyThreadsCreatesOneInstance) {
    std::atomic<bool> go{false};
    std::vector<SlowToBuild*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Spins until all threads have been started, so that their first calls overlap.
            while (!go.load()) {
            }
            // Each thread writes only its own slot, so the vector needs no lock.
            seen[t] = &SlowToBuild::Ins();
        });
    go = true;
    for (auto& th : threads) th.join();
    EXPECT_EQ(gConstructed.load(), 1);
    for (SlowToBuild* p : seen) {
        EXPECT_EQ(p, seen[0]);
        EXPECT_EQ(p->value, 7);
    }
}

}  // namespace
