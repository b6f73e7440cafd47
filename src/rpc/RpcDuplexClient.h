#pragma once
// The duplex client over TCP: one connection at a time, the client's own services on it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/RpcConnection.h"
#include "rpc/ServiceDispatcher.h"

class RpcConnectionManager;

class RpcDuplexClient {
  public:
    RpcDuplexClient();
    static std::shared_ptr<RpcDuplexClient> INSTANCE();

    void Init(RpcConnectionManager* connManager);
    // False when the connection is not open.
    bool Connect(const std::string& address, std::int32_t port);
    void Close();
    void Callback(std::shared_ptr<RpcHandler> service);
    std::int32_t Service(const std::string& serviceMethodName, std::vector<RpcValue> args = {});
    std::int32_t Invoke(const std::string& serviceMethodName, RpcCallback callback,
                        std::vector<RpcValue> args = {});
    void OnDisconnection(::OnDisconnection handler);
    std::shared_ptr<RpcConnection> Conn() const;

  private:
    std::shared_ptr<RpcConnection> RequireConn() const;

    std::shared_ptr<ServiceDispatcher> dispatcher;
    mutable std::mutex lock_;  // guards conn, connManager, address, port
    std::shared_ptr<RpcConnection> conn;
    RpcConnectionManager* connManager;
    std::string address;
    std::int32_t port = 0;
};
