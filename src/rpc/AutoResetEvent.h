#pragma once
// An event that releases one waiter per Set and resets itself.
// A waiter first spins for a short while before it sleeps: a reply on loopback or a LAN comes
// back within tens of microseconds, and waking a sleeping thread costs about as much again.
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
            std::scoped_lock lock(lock_);
            signalled_.store(true, std::memory_order_release);
        }
        cv_.notify_one();
    }
    // Waits without limit when timeoutMs <= 0; returns whether the event was set.
    bool WaitOne(int timeoutMs) {
        if (Spin()) {
            std::scoped_lock lock(lock_);
            if (signalled_.load(std::memory_order_relaxed)) {
                signalled_.store(false, std::memory_order_relaxed);
                return true;
            }
        }
        std::unique_lock lock(lock_);
        auto set = [&] { return signalled_.load(std::memory_order_relaxed); };
        bool ok = true;
        if (timeoutMs <= 0)
            cv_.wait(lock, set);
        else
            ok = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), set);
        if (ok) signalled_.store(false, std::memory_order_relaxed);
        return ok;
    }

  private:
    bool Spin() const {
        const auto end = std::chrono::steady_clock::now() + kSpin;
        for (int i = 0;; ++i) {
            if (signalled_.load(std::memory_order_acquire)) return true;
            if ((i & 255) == 255 && std::chrono::steady_clock::now() >= end) return false;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }

    std::mutex lock_;  // guards changes of signalled_ and the sleep on cv_
    std::condition_variable cv_;
    std::atomic<bool> signalled_ = false;  // read without the lock only while spinning
};
