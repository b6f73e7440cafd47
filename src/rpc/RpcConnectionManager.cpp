/*
 * Keeps one cached connection per address and port and expires calls that have waited too long for
 * a reply. GetConnection looks in the cache and, on a miss, creates a connection, stores it and
 * starts its reading; RemoveConnection takes an entry out and shuts it down. The sweep walks a
 * copy of the cache, takes overdue calls out of each connection's table, completes them with a
 * time-out error and arms a timer for the next sweep. Where both locks are needed, lock_ is taken
 * before stubsLock_, which covers just the map accesses.
 */
#include "rpc/RpcConnectionManager.h"

#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <set>

#include "engine/DebugLog.h"
#include "rpc/RealRpcConnection.h"
#include "rpc/RpcClock.h"
#include "rpc/RpcDuplexClientTransaction.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/RpcThreadPool.h"
#include "rpc/UdpRealRpcConnection.h"

// Defined here so that the header needs no asio include.
struct RpcConnectionManager::Timer {
    std::mutex lock;  // guards timer
    std::unique_ptr<asio::steady_timer> timer;
};

// The initialiser of a function-local static runs once even if several threads make the first call
// together, so a single chain of sweeps is started.
RpcConnectionManager& RpcConnectionManager::INSTANCE() {
    static RpcConnectionManager* instance = [] {
        auto* m = new RpcConnectionManager();  // never destroyed: worker threads use it until exit
        RpcThreadPool::Post([m] { m->TimeoutTransactionDetector(); });
        return m;
    }();
    return *instance;
}

RpcConnectionManager::RpcConnectionManager() : tranTimeout(std::make_unique<Timer>()) {}

std::int32_t RpcConnectionManager::GetSeqid() {
    for (;;) {
        // fetch_add gives each caller its own raw value; the mask then clears the sign bit. After
        // 0x7FFFFFFF the next raw value, 0x80000000, masks to 0 and is skipped, and 0x80000001
        // gives id 1.
        std::uint32_t raw = seqid_.fetch_add(1) + 1;
        auto id = static_cast<std::int32_t>(raw & 0x7FFFFFFFu);
        if (id != 0) return id;
    }
}

static std::string Key(const std::string& address, std::int32_t port) {
    return address + ":" + std::to_string(port);
}

std::shared_ptr<RpcConnection> RpcConnectionManager::GetConnection(const std::string& address,
                                                                   std::int32_t port,
                                                                   RpcConnectionType type) {
    // Held until the function returns, creation included, so two threads asking for the same
    // address cannot both open a connection. RemoveConnection and Connections take only stubsLock_
    // and need not wait for a creation.
    std::scoped_lock guard(lock_);
    const std::string key = Key(address, port);
    {
        std::scoped_lock lock(stubsLock_);
        auto it = connsStubs.find(key);
        // A closed connection whose reading loop has not yet removed it is replaced, so a
        // reconnect never gets a dead connection back.
        if (it != connsStubs.end() && it->second->Proto()) return it->second;
    }
    std::shared_ptr<RpcConnection> conn;
    if (static_cast<int>(type) > 1)
        conn = UdpRealRpcConnection::Create(address, port, type);
    else
        conn = RealRpcConnection::Create(address, port, type);
    {
        std::scoped_lock lock(stubsLock_);
        // Stored before StartReading, so that a reading loop that ends at once still finds its
        // entry to remove.
        connsStubs[key] = conn;
    }
    DebugLog::Log("new connection ,address " + address + " port " + std::to_string(port));
    conn->StartReading();
    return conn;
}

void RpcConnectionManager::RemoveConnection(const std::string& address, std::int32_t port,
                                            const RpcConnection* only) {
    std::shared_ptr<RpcConnection> conn;
    {
        std::scoped_lock lock(stubsLock_);
        auto it = connsStubs.find(Key(address, port));
        // The `only` test protects a replacement: when an old connection is removed late and a
        // newer one already holds the key, the newer one stays.
        if (it == connsStubs.end() || (only != nullptr && it->second.get() != only)) return;
        // Moved out of the map so that Close and Destroy run after stubsLock_ is released, with
        // conn keeping the object alive for them.
        conn = std::move(it->second);
        connsStubs.erase(it);
    }
    conn->Close();
    conn->Destroy();
}

std::vector<std::shared_ptr<RpcConnection>> RpcConnectionManager::Connections() const {
    std::scoped_lock lock(stubsLock_);
    // The copied pointers keep the connections alive while the caller works through them without
    // the lock.
    std::vector<std::shared_ptr<RpcConnection>> out;
    for (auto& [k, c] : connsStubs) out.push_back(c);
    return out;
}

void RpcConnectionManager::TimeoutTransactionDetector() {
    try {
        const std::int64_t now = CurrentTimeMillis();
        DebugLog::Log("Detect timeout transaction ...");
        for (const auto& conn : Connections()) {
            TransactionTable& table = conn->TransMap();
            DebugLog::Log(std::to_string(table.Count()) + "----trans size befor");
            for (const auto& trans : table.Snapshot()) {
                // The age must exceed the limit: a call of exactly 60000 ms stays. As sweeps are
                // 60000 ms or more apart, a call started 1 ms after one sweep is about 59999 ms
                // old at the next and goes at the one after, at nearly twice the limit.
                if (now - trans->StartTime() <= maxTransactionTime) continue;
                const auto& request = trans->Request();
                // Whoever takes the call out of the table completes it; a racing reply finds nothing.
                if (!table.Remove(request->seqId)) continue;
                if (request->body) {
                    trans->RecResponse(RpcResponse::FromException(
                        std::make_exception_ptr(TransactionTimeoutException("")), *request->body));
                }
                DebugLog::Log("Transaction " + std::to_string(request->serviceMethodName) + " " +
                              std::to_string(request->seqId) + " is timeout");
            }
            DebugLog::Log(std::to_string(table.Count()) + "----trans size after");
        }
    } catch (const std::exception& e) {
        DebugLog::LogError(std::string("TimeoutTransactionDetector:") + e.what());
        DebugLog::Remote(std::string("TimeoutTransactionDetector:") + e.what(), 1);
    }
    ScheduleSweep();  // also after a failed sweep: expiry must not stop for good
}

void RpcConnectionManager::ScheduleSweep() {
    // Guards the swap of the stored timer. The timer has to be stored because destroying it
    // cancels its wait; the handler then gets an error code and starts no sweep.
    std::scoped_lock lock(tranTimeout->lock);
    auto timer = std::make_unique<asio::steady_timer>(RpcThreadPool::Pool().get_executor(),
                                                      std::chrono::milliseconds(maxTransactionTime));
    timer->async_wait([this](const asio::error_code& ec) {
        if (!ec) TimeoutTransactionDetector();
    });
    tranTimeout->timer = std::move(timer);
}
