/*
 * Makes calls by method name to one address and port. The connection is fetched from the manager
 * for each call, so a closed one is replaced at the next call. InvokeSync is built on the
 * asynchronous Invoke: its callback stores the result and wakes the waiting caller.
 */
#include "rpc/RpcProxy.h"

#include "rpc/AutoResetEvent.h"
#include "rpc/RpcConnectionManager.h"

std::shared_ptr<RpcProxy> RpcProxy::GetProxy(const std::string& address, std::int32_t port) {
    auto p = std::make_shared<RpcProxy>();
    p->address = address;
    p->port = port;
    return p;
}

std::int32_t RpcProxy::Invoke(const std::string& name, RpcCallback callback, std::vector<RpcValue> args) {
    return Invoke(nullptr, name, std::move(callback), std::move(args));
}

std::int32_t RpcProxy::Invoke(std::shared_ptr<ExtendsMessage> extMsg, const std::string& name,
                              RpcCallback callback, std::vector<RpcValue> args) {
    // If no connection can be created, the error leaves through here and the callback is not run.
    auto conn = RpcConnectionManager::INSTANCE().GetConnection(address, port, RpcConnectionType::SIMPLEX);
    return conn->Invoke(std::move(extMsg), name, std::move(callback), 1, std::move(args));
}

std::shared_ptr<RpcResult> RpcProxy::InvokeSync(const std::string& name, std::vector<RpcValue> args) {
    return InvokeSync(nullptr, name, std::move(args));
}

std::shared_ptr<RpcResult> RpcProxy::InvokeSync(std::shared_ptr<ExtendsMessage> extMsg,
                                                const std::string& name, std::vector<RpcValue> args) {
    struct Slot {
        std::mutex lock;  // guards result
        std::shared_ptr<RpcResult> result;
        AutoResetEvent done;
    };
    // Shared with the callback, which may still be inside Set when the waiting caller returns; a
    // slot on the stack would be gone by then.
    auto slot = std::make_shared<Slot>();
    Invoke(
        std::move(extMsg), name,
        [slot](std::shared_ptr<RpcResult> r) {
            {
                std::scoped_lock lock(slot->lock);
                slot->result = std::move(r);
            }
            // Signalled after the result is stored and the lock released, so the woken caller
            // finds the result ready.
            slot->done.Set();
        },
        std::move(args));
    slot->done.WaitOne(0);
    std::scoped_lock lock(slot->lock);
    return slot->result;
}
