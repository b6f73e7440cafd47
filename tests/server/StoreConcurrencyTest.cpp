// The SQLite store with more than one thread: the game server's io thread never waits for an
// HTTP request's write transaction, and concurrent changes of one player all count.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "server/ServerStore.h"

namespace {

using namespace std::chrono_literals;

TEST(StoreConcurrency, TheGameServersCallsNeverWaitForAnOpenWriteTransaction) {
    ServerStore store;
    ASSERT_FALSE(store.Open(":memory:"));
    StoredPlayer a, b;
    a.deviceid = "a";
    b.deviceid = "b";
    const int ida = store.CreatePlayer(a, 0)->id, idb = store.CreatePlayer(b, 0)->id;

    std::promise<void> release, holding;
    std::thread http([&] {
        store.InTransaction([&] {
            store.GetPlayer(ida);
            holding.set_value();
            release.get_future().wait();
            return true;
        });
    });
    holding.get_future().wait();
    // What the game server's io thread calls, each while an HTTP request holds the write lock.
    auto calls = std::async(std::launch::async, [&] {
        bool ok = store.GetPlayer(ida).has_value() && !store.Robots().empty();
        store.SetStatus(ida, 1);
        store.RecordBattle(ida, 1);
        ok = store.QueueFriendship(ida, idb) && ok;
        store.ResetPlayerStatus(idb);
        return ok;
    });
    const bool quick = calls.wait_for(500ms) == std::future_status::ready;
    release.set_value();
    http.join();
    ASSERT_TRUE(quick) << "a game-server store call waited for an HTTP request's transaction";
    EXPECT_TRUE(calls.get());
    store.Flush();
    EXPECT_EQ(store.GetPlayer(ida)->status, 1);
    EXPECT_EQ(store.GetPlayer(idb)->status, 8);
    EXPECT_TRUE(store.AreFriends(ida, idb));
    EXPECT_TRUE(store.OpenBattle(ida));
}

TEST(StoreConcurrency, ConcurrentChangesOfOnePlayerAllCountAndReadersSeeCommittedStates) {
    ServerStore store;
    ASSERT_FALSE(store.Open(":memory:"));
    StoredPlayer p;
    p.deviceid = "shared";
    const int id = store.CreatePlayer(p, 0)->id;
    constexpr int kWriters = 6, kEach = 50;
    std::atomic<bool> stop{false};
    std::atomic<int> oddSeen{0};
    // A reader on its own connection: coins and scores move together, so a half-done change
    // would show an odd difference.
    std::thread reader([&] {
        while (!stop) {
            auto r = store.GetPlayer(id);
            if (r && (r->coins - r->scores) % 2 != 0) ++oddSeen;
            store.ScoresRank(id);
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                store.InTransaction([&] {
                    auto cur = *store.GetPlayer(id);
                    cur.coins += 2;
                    if (!store.SavePlayer(cur)) return false;
                    cur.scores += 2;
                    return store.SavePlayer(cur);
                });
        });
    for (auto& t : writers) t.join();
    stop = true;
    reader.join();
    EXPECT_EQ(oddSeen, 0);
    EXPECT_EQ(store.GetPlayer(id)->coins, kWriters * kEach * 2);
    EXPECT_EQ(store.GetPlayer(id)->scores, kWriters * kEach * 2);
}

}  // namespace
