#pragma once
// What the TCP and UDP duplex clients share: one connection at a time, the client's own
// services on it, calls and one-way calls forwarded to that connection. Any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/RpcConnection.h"
#include "rpc/ServiceDispatcher.h"

class RpcConnectionManager;

class DuplexClientCore {
  public:
    DuplexClientCore();

    void Init(RpcConnectionManager* connManager);
    // Closes and destroys the current connection, if any.
    void Close();
    void Callback(std::shared_ptr<RpcHandler> service);
    std::int32_t Service(const std::string& serviceMethodName, std::vector<RpcValue> args = {});
    std::int32_t Invoke(const std::string& serviceMethodName, RpcCallback callback,
                        std::vector<RpcValue> args = {});
    std::shared_ptr<RpcConnection> Conn() const;

  protected:
    // The current connection; throws ArgumentException when there is none.
    std::shared_ptr<RpcConnection> RequireConn() const;

    std::shared_ptr<ServiceDispatcher> dispatcher;
    mutable std::mutex lock_;  // guards conn, connManager, address, port and the subclasses' state
    std::shared_ptr<RpcConnection> conn;
    RpcConnectionManager* connManager;
    std::string address;
    std::int32_t port = 0;
};
