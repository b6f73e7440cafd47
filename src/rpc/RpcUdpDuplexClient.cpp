/*
 * Sets up the client's connection and turns callback-style calls into blocking ones. Connect
 * obtains a connection, gives it the dispatcher and any disconnection handler, and only then
 * publishes it as conn. A blocking call waits on a slot that its completion callback fills and
 * signals.
 */
#include "rpc/RpcUdpDuplexClient.h"

#include "rpc/AutoResetEvent.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/UdpRealRpcConnection.h"

std::shared_ptr<RpcUdpDuplexClient> RpcUdpDuplexClient::Instance() {
    static auto instance = std::make_shared<RpcUdpDuplexClient>();
    return instance;
}

bool RpcUdpDuplexClient::Connect(const std::string& addr, std::int32_t p) {
    // Copied out under the lock so that lock_ is not held while GetConnection runs.
    RpcConnectionManager* manager;
    {
        std::scoped_lock lock(lock_);
        address = addr;
        port = p;
        manager = connManager;
    }
    auto c = manager->GetConnection(addr, p, RpcConnectionType::UDP_DUPLEX);
    c->Dispatcher(dispatcher);
    std::scoped_lock lock(lock_);
    // Applies a handler set before connecting; OnDisconnection covers the opposite order.
    if (rpcEvent) {
        if (auto* udp = dynamic_cast<UdpRealRpcConnection*>(c.get())) udp->SetDisconnectionEvent(rpcEvent);
    }
    conn = c;
    return true;
}

namespace {
struct SyncSlot {
    std::mutex lock;  // guards result
    std::shared_ptr<RpcResult> result;
    AutoResetEvent done;
};
}  // namespace

bool RpcUdpDuplexClient::InvokeSyncTime(const std::string& name, std::vector<RpcValue> args, int timeoutMs,
                                        std::shared_ptr<RpcResult>* out) {
    // Shared with the callback, which may run after a timed-out caller has returned.
    auto slot = std::make_shared<SyncSlot>();
    RequireConn()->InvokeHandOff(
        name,
        [slot](std::shared_ptr<RpcResult> r) {
            {
                std::scoped_lock lock(slot->lock);
                slot->result = std::move(r);
            }
            slot->done.Set();
        },
        std::move(args));
    bool signalled = slot->done.WaitOne(timeoutMs);
    std::scoped_lock lock(slot->lock);
    if (out) *out = slot->result;
    // A result stored between the wait's expiry and this lock still counts as a reply, keeping the
    // return value consistent with out.
    return signalled || slot->result != nullptr;
}

std::shared_ptr<RpcResult> RpcUdpDuplexClient::InvokeSync(const std::string& name, std::vector<RpcValue> args,
                                                          int timeoutMs) {
    std::shared_ptr<RpcResult> result;
    InvokeSyncTime(name, std::move(args), timeoutMs, &result);
    return result;
}

void RpcUdpDuplexClient::OnDisconnection(::OnDisconnection handler) {
    std::scoped_lock lock(lock_);
    rpcEvent = handler;
    if (conn) {
        if (auto* udp = dynamic_cast<UdpRealRpcConnection*>(conn.get())) udp->SetDisconnectionEvent(handler);
    }
}
