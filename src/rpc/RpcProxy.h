#pragma once
// Calls without a service of one's own, over the cached TCP connection to address:port.
#include <memory>
#include <string>
#include <vector>

#include "rpc/RpcConnection.h"
#include "rpc/RpcResult.h"

class RpcProxy {
  public:
    static std::shared_ptr<RpcProxy> GetProxy(const std::string& address, std::int32_t port);

    std::int32_t Invoke(const std::string& serviceMethodName, RpcCallback callback,
                        std::vector<RpcValue> args = {});
    std::int32_t Invoke(std::shared_ptr<ExtendsMessage> extMsg, const std::string& serviceMethodName,
                        RpcCallback callback, std::vector<RpcValue> args = {});
    // Blocks until the call completes (a reply, the sweep's time-out or a disconnection).
    std::shared_ptr<RpcResult> InvokeSync(const std::string& serviceMethodName,
                                          std::vector<RpcValue> args = {});
    std::shared_ptr<RpcResult> InvokeSync(std::shared_ptr<ExtendsMessage> extMsg,
                                          const std::string& serviceMethodName,
                                          std::vector<RpcValue> args = {});

    std::string address;
    std::int32_t port = 0;
};
