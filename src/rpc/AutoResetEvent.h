#pragma once
// An event that releases one waiter per Set and resets itself.
// A waiter first spins for a short while before it sleeps: a reply on loopback or a LAN comes
// back within tens of microseconds, and waking a sleeping thread costs about as much again. The
// spinning waiter takes the signal without the lock, so it never queues behind the setter.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
  public:
    // How long WaitOne watches the flag before it sleeps.
    static constexpr std::chrono::microseconds kSpin{100};

    void Set() {
        {
            // Under the lock: a waiter between its last look at the flag and its sleep cannot
            // miss the notification.
            std::scoped_lock lock(lock_);
            signalled_.store(true, std::memory_order_release);
        }
        cv_.notify_one();
    }
    // Waits without limit when timeoutMs <= 0; returns whether the event was set.
    bool WaitOne(int timeoutMs) {
        if (Spin()) return true;
        std::unique_lock lock(lock_);
        auto take = [&] { return signalled_.exchange(false, std::memory_order_acquire); };
        if (timeoutMs <= 0) {
            cv_.wait(lock, take);
            return true;
        }
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), take);
    }

  private:
    // Takes the signal if it comes within kSpin.
    bool Spin() {
        const auto end = std::chrono::steady_clock::now() + kSpin;
        for (int i = 0;; ++i) {
            if (signalled_.load(std::memory_order_relaxed) &&
                signalled_.exchange(false, std::memory_order_acquire))
                return true;
            if ((i & 255) == 255 && std::chrono::steady_clock::now() >= end) return false;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }

    std::mutex lock_;  // held by Set while it raises the flag, and by a waiter going to sleep
    std::condition_variable cv_;
    std::atomic<bool> signalled_ = false;
};
