#pragma once
// Plain process-wide singleton: `T::Ins()` creates T with its default constructor on first use
// and never destroys it, so a late worker thread never meets a dead manager. Any thread.
#include <atomic>
#include <mutex>

template <class T>
class BaseClass {
  public:
    static T& Ins() {
        T* p = instance_.load(std::memory_order_acquire);
        if (p) return *p;
        std::scoped_lock lock(createLock_);
        p = instance_.load(std::memory_order_relaxed);
        if (!p) {
            p = new T();
            instance_.store(p, std::memory_order_release);
        }
        return *p;
    }

  protected:
    BaseClass() = default;

  private:
    static inline std::atomic<T*> instance_{nullptr};
    static inline std::mutex createLock_;  // guards the creation of instance_ (one per T)
};
