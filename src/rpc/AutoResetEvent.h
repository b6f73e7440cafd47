#pragma once
// An event that releases one waiter per Set and resets itself.
#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
  public:
    void Set() {
        {
            std::scoped_lock lock(lock_);
            signalled_ = true;
        }
        cv_.notify_one();
    }
    // Waits without limit when timeoutMs <= 0; returns whether the event was set.
    bool WaitOne(int timeoutMs) {
        std::unique_lock lock(lock_);
        bool ok = true;
        if (timeoutMs <= 0)
            cv_.wait(lock, [&] { return signalled_; });
        else
            ok = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return signalled_; });
        if (ok) signalled_ = false;
        return ok;
    }

  private:
    std::mutex lock_;  // guards signalled_
    std::condition_variable cv_;
    bool signalled_ = false;
};
