#pragma once
// A map that keeps its entries in insertion order (a table's file order) and finds them by key
// in constant time. The configuration tables hold their rows in it; screens walk it in order.
// The index is an open-addressing table of positions (no allocation per entry), since a
// 10,000-row table is rebuilt at every start. Not thread-safe: the tables are filled and read
// on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class Key, class Value>
class OrderedMap {
  public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Adds the entry at the end; false (and nothing changes) when the key is already present.
    bool Add(const Key& key, Value&& value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        std::size_t s = Slot(key);
        while (slots_[s] != 0) {
            if (entries_[slots_[s] - 1].first == key) return false;
            s = (s + 1) & (slots_.size() - 1);
        }
        entries_.emplace_back(key, std::move(value));
        slots_[s] = static_cast<std::uint32_t>(entries_.size());
        return true;
    }
    bool Add(const Key& key, const Value& value) {
        Value copy(value);
        return Add(key, std::move(copy));
    }
    const Value* Find(const Key& key) const {
        if (slots_.empty()) return nullptr;
        for (std::size_t s = Slot(key); slots_[s] != 0; s = (s + 1) & (slots_.size() - 1))
            if (entries_[slots_[s] - 1].first == key) return &entries_[slots_[s] - 1].second;
        return nullptr;
    }
    bool Contains(const Key& key) const { return Find(key) != nullptr; }
    std::size_t Count() const { return entries_.size(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Entries in insertion order.
    const Entry& At(std::size_t i) const { return entries_[i]; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    void Clear() {
        entries_.clear();
        slots_.clear();
    }
    void Swap(OrderedMap& other) noexcept {
        entries_.swap(other.entries_);
        slots_.swap(other.slots_);
    }

  private:
    std::size_t Slot(const Key& key) const {
        // Fibonacci hashing spreads consecutive ids over the table.
        const std::uint64_t h = static_cast<std::uint64_t>(std::hash<Key>{}(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
    }
    void Rehash(std::size_t count) {
        slots_.assign(count, 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t s = Slot(entries_[i].first);
            while (slots_[s] != 0) s = (s + 1) & (count - 1);
            slots_[s] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // position + 1 in entries_, 0 = free; size a power of two
};
