#pragma once
// A map that keeps its entries in insertion order (a table's file order) and finds them by key
// in constant time. The configuration tables hold their rows in it; screens walk it in order.
// Not thread-safe: the tables are filled and read on the main thread.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Key, class Value>
class OrderedMap {
  public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Adds the entry at the end; false (and nothing changes) when the key is already present.
    bool Add(const Key& key, Value value) {
        auto [it, inserted] = index_.try_emplace(key, entries_.size());
        if (!inserted) return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    const Value* Find(const Key& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const Key& key) const { return index_.count(key) != 0; }
    std::size_t Count() const { return entries_.size(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Entries in insertion order.
    const Entry& At(std::size_t i) const { return entries_[i]; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    void Reserve(std::size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }
    void Swap(OrderedMap& other) noexcept {
        entries_.swap(other.entries_);
        index_.swap(other.index_);
    }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<Key, std::size_t> index_;  // key -> position in entries_
};
