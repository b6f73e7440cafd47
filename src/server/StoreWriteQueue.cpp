/*
 * One worker thread runs closures that other threads push, grouping them into transactions on the
 * store. Loop swaps the whole deque out under mu_, releases the lock while the transaction runs,
 * then wakes Flush. Start has to come before Push, because a job pushed while no thread runs is
 * discarded.
 */
#include "server/StoreWriteQueue.h"

#include "server/PlayerStore.h"

void StoreWriteQueue::Start() {
    {
        std::scoped_lock lock(mu_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Loop(); });
}

void StoreWriteQueue::Push(std::function<void()> job) {
    std::scoped_lock lock(mu_);
    if (stop_ || !thread_.joinable()) return;
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void StoreWriteQueue::Loop() {
    std::unique_lock lock(mu_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        // With no jobs left the wait can only have ended through stop_, so work queued before Stop
        // is still run before the thread ends.
        if (jobs_.empty()) break;
        // Everything queued so far goes in one transaction: a burst of status changes costs one
        // commit.
        std::deque<std::function<void()>> jobs;
        jobs.swap(jobs_);
        // Set before the lock is released: jobs_ is empty from the swap on, and without this flag
        // Flush would return while the batch is still running.
        busy_ = true;
        lock.unlock();
        auto r = store_.Transact([&] {
            for (auto& j : jobs) j();
            return true;
        });
        if (!r.committed && jobs.size() > 1) {
            // One bad job must not take the others with it: try each alone.
            for (auto& j : jobs)
                store_.Transact([&] {
                    j();
                    return true;
                });
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

void StoreWriteQueue::Flush() {
    std::unique_lock lock(mu_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void StoreWriteQueue::Stop() {
    {
        std::scoped_lock lock(mu_);
        stop_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}
