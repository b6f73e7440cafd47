/*
 * Checks what other threads may hand to the engine and to the log, and when it takes effect.
 * Actions, back keys, pause and quit requests and new roots are posted from workers, and the test
 * thread, bound as the main thread, takes them in by running frames. The engine is a single shared
 * object, so the tests that use it reset it before and after. The last test covers the log, where
 * removing a listener has to wait for a call in progress.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "support/WaitFor.h"

TEST(EngineConcurrency, RunOnMainThreadFromManyThreadsRunsEachOnceInPostOrderPerThread) {
    Engine& e = Engine::Ins();
    e.Reset();
    e.BindMainThread();
    constexpr int kThreads = 6;
    constexpr int kPerThread = 500;
    // Touched only on the main thread, inside the posted actions.
    std::vector<std::vector<int>> seen(kThreads);
    int backKeys = 0;
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The thread number and index are copied because the action runs later, when the
                // loop has moved on.
                e.RunOnMainThread([&, t, i] {
                    EXPECT_TRUE(e.IsMainThread());
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
                if (i % 100 == 0) e.PostBackKey();
                posted++;
            }
        });
    }
    int total = 0;
    // Frames run while the workers are still posting, so posting and draining overlap. The sum is
    // taken afresh after each frame until it reaches 6 * 500 = 3000.
    bool allDone = WaitFor([&] {
        e.RunFrame(0.016f);
        if (e.BackKeyDown()) ++backKeys;
        total = 0;
        for (auto& s : seen) total += static_cast<int>(s.size());
        return total == kThreads * kPerThread;
    });
    // The workers use this function's locals by reference, so they are joined before any check
    // that could return early.
    for (auto& th : threads) th.join();
    e.RunFrame(0.016f);
    ASSERT_TRUE(allDone) << total;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kPerThread));
        // With exactly 500 entries, finding i at place i rules out lost, repeated and reordered
        // actions for that thread.
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)], i);
    }
    // The workers post 30 back keys (6 threads, at 0, 100, 200, 300 and 400), but several can fall
    // into one frame and count once, so only one is certain.
    EXPECT_GE(backKeys, 1);
    e.Reset();
}

TEST(EngineConcurrency, LifecyclePostsFromOtherThreadsReachTheMainThread) {
    Engine& e = Engine::Ins();
    e.Reset();
    e.BindMainThread();
    // Joined before the frame runs, so both requests are already posted and a single frame must
    // deliver them.
    std::thread([&] {
        e.PostPause(true);
        e.PostQuit();
    }).join();
    e.RunFrame(0.016f);
    EXPECT_TRUE(e.quitRequested());
    e.Reset();
}

TEST(EngineConcurrency, RootAddedFromAWorkerJoinsTheSceneNextFrame) {
    Engine& e = Engine::Ins();
    e.Reset();
    e.BindMainThread();
    Node* made = nullptr;
    std::thread([&] {
        auto node = std::make_unique<Node>("EventMgrHelper");
        node->AddChild("state");  // a detached tree is the builder's own business
        // The worker gets the node's address at once, and can mark it persistent, although the
        // root count stays 0 until the next frame.
        made = e.AddRoot(std::move(node));
        e.DontDestroyOnLoad(made);
    }).join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(e.RootCount(), 0u);
    e.RunFrame(0.016f);
    ASSERT_EQ(e.RootCount(), 1u);
    EXPECT_EQ(e.Root(0), made);
    EXPECT_TRUE(made->persistent);
    // The reload must keep the persistent root: the lookup has to find the very same node, not a
    // new one of that name.
    e.ReloadScene();
    e.RunFrame(0.016f);
    EXPECT_EQ(e.Find("EventMgrHelper"), made);
    e.Reset();
}

// A test's log capture goes away while a worker thread may still be handing it a line:
// RemoveListener returns only once that call is over, and no call starts after it.
TEST(EngineConcurrency, RemovingAListenerWaitsForTheLineBeingHandedToIt) {
    // The listener stays inside its call until release is set, and notes any call that starts once
    // alive is false.
    std::atomic<bool> inside{false}, release{false}, alive{true}, calledWhileDead{false};
    const int id = DebugLog::AddListener([&](LogLevel, const std::string&) {
        if (!alive.load()) calledWhileDead = true;
        inside = true;
        while (!release.load()) std::this_thread::yield();
    });
    std::thread worker([] { DebugLog::Log("from a worker"); });
    // The removal may start only when the worker is known to be inside the listener; otherwise
    // there would be no call to wait for.
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    std::atomic<bool> removed{false};
    // Removal blocks until the call ends, so it needs its own thread: on the test thread, release
    // could never be set.
    std::thread remover([&] {
        DebugLog::RemoveListener(id);
        removed = true;
    });
    // Still inside the call: the removal must wait.
    EXPECT_FALSE(WaitFor([&] { return removed.load(); }, std::chrono::milliseconds(200)));
    release = true;
    ASSERT_TRUE(WaitFor([&] { return removed.load(); }));
    alive = false;  // the owner is gone now
    // Had the listener stayed registered, this line would reach it with alive already false and
    // set calledWhileDead.
    DebugLog::Log("after the removal");
    remover.join();
    worker.join();
    EXPECT_FALSE(calledWhileDead.load());
}
