#pragma once
// One call in either direction. Each kind supports half of the operations; the other half fail.
#include <memory>

class RpcBody;
class RpcRequest;
class RpcResponse;

class RpcDuplexTransaction {
  public:
    virtual ~RpcDuplexTransaction() = default;
    virtual void SendRequest() = 0;
    virtual void SendResponse(std::shared_ptr<RpcResponse> response) = 0;
    virtual void RecRequest(std::shared_ptr<RpcBody> rpcbody) = 0;
    virtual void RecRequest(std::shared_ptr<RpcRequest> request) = 0;
    virtual void RecResponse(std::shared_ptr<RpcBody> rpcbody) = 0;
    virtual void RecResponse(std::shared_ptr<RpcResponse> response) = 0;
};
