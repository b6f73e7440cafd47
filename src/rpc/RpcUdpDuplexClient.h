#pragma once
// The duplex client over UDP used by the game-server connection: one connection at a time, the
// client's own services registered on it, calls in both directions. Callable from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/RpcConnection.h"
#include "rpc/RpcResult.h"
#include "rpc/ServiceDispatcher.h"

class RpcConnectionManager;

class RpcUdpDuplexClient {
  public:
    RpcUdpDuplexClient();
    // The class-wide client, created on demand.
    static std::shared_ptr<RpcUdpDuplexClient> Instance();

    void Init(RpcConnectionManager* connManager);
    bool Connect(const std::string& address, std::int32_t port);
    void Close();
    void Callback(std::shared_ptr<RpcHandler> service);
    std::int32_t Service(const std::string& serviceMethodName, std::vector<RpcValue> args = {});
    std::int32_t Invoke(const std::string& serviceMethodName, RpcCallback callback,
                        std::vector<RpcValue> args = {});
    // Blocking call; waits without limit when millisecondTimeout <= 0. nullptr when no reply came
    // in time (a late reply still completes the call).
    std::shared_ptr<RpcResult> InvokeSync(const std::string& serviceMethodName, std::vector<RpcValue> args,
                                          int millisecondTimeout = 0);
    // Like InvokeSync; returns whether a reply came within the time-out, the result in `out`.
    bool InvokeSyncTime(const std::string& serviceMethodName, std::vector<RpcValue> args,
                        int millisecondTimeout, std::shared_ptr<RpcResult>* out = nullptr);
    void OnDisconnection(::OnDisconnection handler);

    std::shared_ptr<RpcConnection> Conn() const;
    std::shared_ptr<ServiceDispatcher> Dispatcher() const { return dispatcher; }

  private:
    std::shared_ptr<RpcConnection> RequireConn() const;

    std::shared_ptr<ServiceDispatcher> dispatcher;
    mutable std::mutex lock_;  // guards conn, connManager, address, port, rpcEvent
    std::shared_ptr<RpcConnection> conn;
    RpcConnectionManager* connManager;
    std::string address;
    std::int32_t port = 0;
    ::OnDisconnection rpcEvent;
};
