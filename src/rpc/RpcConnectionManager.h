#pragma once
// Process-wide: caches connections by "address:port", hands out sequence ids and runs the
// time-out sweep (at once, then every maxTransactionTime ms) on the thread pool.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rpc/RpcConnection.h"

class RpcConnectionManager {
  public:
    static RpcConnectionManager& INSTANCE();

    static constexpr std::int64_t maxTransactionTime = 60000;
    static constexpr std::int64_t maxIdleTimeMS = 480000;

    // Unique, positive and non-zero, also after the counter wraps.
    std::int32_t GetSeqid();
    // The cached connection for address:port (whatever its type) or a new one: UDP for types
    // above 1, TCP for 0 and 1. A creation failure is passed on and caches nothing.
    std::shared_ptr<RpcConnection> GetConnection(const std::string& address, std::int32_t port,
                                                 RpcConnectionType type);
    // Drops `address:port` from the cache, then closes and destroys that connection. With `only`
    // given, the entry is dropped only if it is that connection.
    void RemoveConnection(const std::string& address, std::int32_t port, const RpcConnection* only = nullptr);
    std::vector<std::shared_ptr<RpcConnection>> Connections() const;

    // One sweep: expires every outstanding call older than maxTransactionTime.
    void TimeoutTransactionDetector();

    // For tests: sets the last id handed out.
    void SetSeqidForTest(std::int32_t last) { seqid_.store(static_cast<std::uint32_t>(last)); }

  private:
    RpcConnectionManager();
    void ScheduleSweep();

    std::atomic<std::uint32_t> seqid_{0};
    std::mutex lock_;               // serialises GetConnection
    mutable std::mutex stubsLock_;  // guards connsStubs
    std::unordered_map<std::string, std::shared_ptr<RpcConnection>> connsStubs;
    struct Timer;
    std::unique_ptr<Timer> tranTimeout;
};
