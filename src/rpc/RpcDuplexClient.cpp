/*
 * Points the shared duplex client at a server through the connection manager's cache, then gives
 * an open connection the client's dispatcher.
 */
#include "rpc/RpcDuplexClient.h"

#include "rpc/RealRpcConnection.h"
#include "rpc/RpcConnectionManager.h"

std::shared_ptr<RpcDuplexClient> RpcDuplexClient::INSTANCE() {
    static auto instance = std::make_shared<RpcDuplexClient>();
    return instance;
}

bool RpcDuplexClient::Connect(const std::string& addr, std::int32_t p) {
    RpcConnectionManager* manager;
    {
        std::scoped_lock lock(lock_);
        address = addr;
        port = p;
        manager = connManager;
    }
    // Called with lock_ released, so that other users of the client need not wait while a
    // connection is made.
    auto c = manager->GetConnection(addr, p, RpcConnectionType::DUPLEX);
    {
        std::scoped_lock lock(lock_);
        conn = c;
    }
    if (!c->IsOpen()) return false;
    c->Dispatcher(dispatcher);
    return true;
}

void RpcDuplexClient::OnDisconnection(::OnDisconnection handler) {
    auto c = Conn();
    // Without a TCP connection the cast gives null and the handler is not kept, so Connect comes
    // first.
    if (auto* tcp = dynamic_cast<RealRpcConnection*>(c.get())) tcp->DisconnectionEvent(std::move(handler));
}
