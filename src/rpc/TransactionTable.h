#pragma once
// Thread-safe table of outstanding calls by sequence id. Taking a call out is the only way to
// complete it, so a reply, the sweep and Destroy can never complete the same call twice.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class RpcDuplexClientTransaction;

class TransactionTable {
  public:
    using Ptr = std::shared_ptr<RpcDuplexClientTransaction>;
    // Returns how many calls are outstanding with this one.
    int Add(std::int32_t seqid, Ptr t) {
        std::scoped_lock lock(lock_);
        map_[seqid] = std::move(t);
        return static_cast<int>(map_.size());
    }
    Ptr Remove(std::int32_t seqid) {
        std::scoped_lock lock(lock_);
        auto it = map_.find(seqid);
        if (it == map_.end()) return nullptr;
        Ptr t = std::move(it->second);
        map_.erase(it);
        return t;
    }
    int Count() const {
        std::scoped_lock lock(lock_);
        return static_cast<int>(map_.size());
    }
    std::vector<Ptr> Snapshot() const {
        std::scoped_lock lock(lock_);
        std::vector<Ptr> out;
        out.reserve(map_.size());
        for (auto& [id, t] : map_) out.push_back(t);
        return out;
    }
    bool Contains(std::int32_t seqid) const {
        std::scoped_lock lock(lock_);
        return map_.count(seqid) != 0;
    }
    void Clear() {
        std::unordered_map<std::int32_t, Ptr> drop;
        std::scoped_lock lock(lock_);
        drop.swap(map_);
    }

  private:
    mutable std::mutex lock_;  // guards map_
    std::unordered_map<std::int32_t, Ptr> map_;
};
