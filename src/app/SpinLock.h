#pragma once
// A lock for critical sections of a few instructions that several threads hit at a high rate
// (the event bus queue and its record pool). It spins briefly, which is all a short section
// needs when the holder is running, and then sleeps in the kernel until the holder lets go.
// Sleeping matters when threads outnumber cores: a holder that was preempted cannot finish
// while the waiters keep its core busy spinning or yielding. unlock() makes a system call only
// when some thread is asleep on the lock. Do not hold it around anything that can block.
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <thread>
#endif

class SpinLock {
  public:
    void lock() noexcept {
        int expected = kFree;
        if (state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) return;
        // Backing off between looks keeps the waiters from fighting over the lock's line.
        for (int spins = 0, pauses = 1; spins < kSpins; ++spins) {
            for (int i = 0; i < pauses; ++i) Pause();
            if (pauses < kMaxPauses) pauses *= 2;
            if (state_.load(std::memory_order_relaxed) == kFree) {
                expected = kFree;
                if (state_.compare_exchange_weak(expected, kHeld, std::memory_order_acquire)) return;
            }
        }
        // Slow path: mark the lock contended so the holder wakes a sleeper when it lets go.
        while (state_.exchange(kContended, std::memory_order_acquire) != kFree) Sleep();
    }
    bool try_lock() noexcept {
        int expected = kFree;
        return state_.load(std::memory_order_relaxed) == kFree &&
               state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
    }
    void unlock() noexcept {
        if (state_.exchange(kFree, std::memory_order_release) == kContended) WakeOne();
    }

  private:
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;        // held, nobody asleep
    static constexpr int kContended = 2;   // held, a thread may be asleep on it
    static constexpr int kSpins = 40;      // looks at the lock before sleeping
    static constexpr int kMaxPauses = 16;  // pauses between two looks, at most

    static void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    // The futex calls directly: std::atomic::wait of g++ 12 was seen to miss wake-ups here,
    // leaving a sleeper asleep with the lock free.
    void Sleep() noexcept {
#if defined(__linux__)
        syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAIT_PRIVATE, kContended, nullptr, nullptr,
                0);
#else
        std::this_thread::yield();
#endif
    }
    void WakeOne() noexcept {
#if defined(__linux__)
        syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#endif
    }
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    std::atomic<int> state_{kFree};
};
