#pragma once
// First-in first-out store of free records that keeps at most `maxSize` of them.
// A fixed ring, so storing and taking records never allocates.
// Not thread-safe: the owner guards it (the event bus does so under its queue lock).
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class MemoryPool {
  public:
    explicit MemoryPool(std::size_t maxSize) : ring_(maxSize) {}
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // The oldest stored record, or null when none is stored.
    std::unique_ptr<T> Alloc() {
        if (count_ == 0) return nullptr;
        std::unique_ptr<T> t = std::move(ring_[head_]);
        if (++head_ == ring_.size()) head_ = 0;
        --count_;
        return t;
    }
    // Stores the record while fewer than maxSize are stored; otherwise lets it go.
    void Free(std::unique_ptr<T> t) {
        if (!t || count_ >= ring_.size()) return;
        std::size_t tail = head_ + count_;
        if (tail >= ring_.size()) tail -= ring_.size();
        ring_[tail] = std::move(t);
        ++count_;
    }
    std::size_t Count() const { return count_; }
    std::size_t MaxSize() const { return ring_.size(); }
    // Drops every stored record.
    void Dispose() {
        for (auto& r : ring_) r.reset();
        head_ = 0;
        count_ = 0;
    }

  private:
    std::vector<std::unique_ptr<T>> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
