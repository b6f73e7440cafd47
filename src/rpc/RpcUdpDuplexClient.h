#pragma once
// The duplex client over UDP used by the game-server connection: one connection at a time, the
// client's own services registered on it, calls in both directions. Callable from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/DuplexClientCore.h"
#include "rpc/RpcConnection.h"
#include "rpc/RpcResult.h"
#include "rpc/ServiceDispatcher.h"

class RpcConnectionManager;

class RpcUdpDuplexClient : public DuplexClientCore {
  public:
    // The class-wide client, created on demand.
    static std::shared_ptr<RpcUdpDuplexClient> Instance();

    bool Connect(const std::string& address, std::int32_t port);
    // Blocking call; waits without limit when millisecondTimeout <= 0. nullptr when no reply came
    // in time (a late reply still completes the call).
    std::shared_ptr<RpcResult> InvokeSync(const std::string& serviceMethodName, std::vector<RpcValue> args,
                                          int millisecondTimeout = 0);
    // Like InvokeSync; returns whether a reply came within the time-out, the result in `out`.
    bool InvokeSyncTime(const std::string& serviceMethodName, std::vector<RpcValue> args,
                        int millisecondTimeout, std::shared_ptr<RpcResult>* out = nullptr);
    void OnDisconnection(::OnDisconnection handler);

    std::shared_ptr<ServiceDispatcher> Dispatcher() const { return dispatcher; }

  private:
    // Guarded by lock_.
    ::OnDisconnection rpcEvent;
};
