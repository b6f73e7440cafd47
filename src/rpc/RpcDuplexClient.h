#pragma once
// The duplex client over TCP: one connection at a time, the client's own services on it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/DuplexClientCore.h"
#include "rpc/RpcConnection.h"
#include "rpc/ServiceDispatcher.h"

class RpcConnectionManager;

class RpcDuplexClient : public DuplexClientCore {
  public:
    static std::shared_ptr<RpcDuplexClient> INSTANCE();

    // False when the connection is not open.
    bool Connect(const std::string& address, std::int32_t port);
    void OnDisconnection(::OnDisconnection handler);
};
