/*
 * Holds at most one connection and forwards calls to it, taking a shared_ptr copy under lock_ and
 * using it after the lock is released.
 */
#include "rpc/DuplexClientCore.h"

#include "rpc/RpcConnectionManager.h"
#include "rpc/RpcErrors.h"

DuplexClientCore::DuplexClientCore()
    : dispatcher(std::make_shared<ServiceDispatcher>()), connManager(&RpcConnectionManager::INSTANCE()) {}

void DuplexClientCore::Init(RpcConnectionManager* manager) {
    std::scoped_lock lock(lock_);
    connManager = manager;
}

void DuplexClientCore::Close() {
    // Moving conn out under the lock leaves it empty, so a second Close does nothing. Closing and
    // destroying then run without holding lock_.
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

void DuplexClientCore::Callback(std::shared_ptr<RpcHandler> service) {
    dispatcher->Regist(std::move(service));
}

std::shared_ptr<RpcConnection> DuplexClientCore::Conn() const {
    std::scoped_lock lock(lock_);
    return conn;
}

// The returned copy keeps the connection object alive during a call even if Close runs meanwhile,
// though that call may then meet a closed connection.
std::shared_ptr<RpcConnection> DuplexClientCore::RequireConn() const {
    auto c = Conn();
    if (!c) throw ArgumentException("Rpc connection is closed");
    return c;
}

std::int32_t DuplexClientCore::Service(const std::string& name, std::vector<RpcValue> args) {
    return RequireConn()->Service(name, std::move(args));
}

std::int32_t DuplexClientCore::Invoke(const std::string& name, RpcCallback callback,
                                      std::vector<RpcValue> args) {
    return RequireConn()->Invoke(name, std::move(callback), std::move(args));
}
