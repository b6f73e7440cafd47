#include "rpc/RpcDuplexClient.h"

#include "rpc/RealRpcConnection.h"
#include "rpc/RpcConnectionManager.h"

RpcDuplexClient::RpcDuplexClient()
    : dispatcher(std::make_shared<ServiceDispatcher>()), connManager(&RpcConnectionManager::INSTANCE()) {}

std::shared_ptr<RpcDuplexClient> RpcDuplexClient::INSTANCE() {
    static auto instance = std::make_shared<RpcDuplexClient>();
    return instance;
}

void RpcDuplexClient::Init(RpcConnectionManager* manager) {
    std::scoped_lock lock(lock_);
    connManager = manager;
}

bool RpcDuplexClient::Connect(const std::string& addr, std::int32_t p) {
    RpcConnectionManager* manager;
    {
        std::scoped_lock lock(lock_);
        address = addr;
        port = p;
        manager = connManager;
    }
    auto c = manager->GetConnection(addr, p, RpcConnectionType::DUPLEX);
    {
        std::scoped_lock lock(lock_);
        conn = c;
    }
    if (!c->IsOpen()) return false;
    c->Dispatcher(dispatcher);
    return true;
}

void RpcDuplexClient::Close() {
    std::shared_ptr<RpcConnection> c;
    {
        std::scoped_lock lock(lock_);
        c = std::move(conn);
    }
    if (c) {
        c->Close();
        c->Destroy();
    }
}

void RpcDuplexClient::Callback(std::shared_ptr<RpcHandler> service) {
    dispatcher->Regist(std::move(service));
}

std::shared_ptr<RpcConnection> RpcDuplexClient::Conn() const {
    std::scoped_lock lock(lock_);
    return conn;
}

std::shared_ptr<RpcConnection> RpcDuplexClient::RequireConn() const {
    auto c = Conn();
    if (!c) throw ArgumentException("Rpc connection is closed");
    return c;
}

std::int32_t RpcDuplexClient::Service(const std::string& name, std::vector<RpcValue> args) {
    return RequireConn()->Service(name, std::move(args));
}

std::int32_t RpcDuplexClient::Invoke(const std::string& name, RpcCallback callback,
                                     std::vector<RpcValue> args) {
    return RequireConn()->Invoke(name, std::move(callback), std::move(args));
}

void RpcDuplexClient::OnDisconnection(::OnDisconnection handler) {
    auto c = Conn();
    if (auto* tcp = dynamic_cast<RealRpcConnection*>(c.get())) tcp->DisconnectionEvent(std::move(handler));
}
