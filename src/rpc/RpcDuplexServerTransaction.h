#pragma once
// An incoming call from the server, handled on the reading thread: decode, call the handler,
// and for a Call send its result back.
#include <memory>

#include "rpc/RpcConnection.h"
#include "rpc/RpcDuplexTransaction.h"

class RpcDuplexServerTransaction : public RpcDuplexTransaction {
  public:
    RpcDuplexServerTransaction(const RpcMethodInfo* method, std::shared_ptr<RpcHandler> iface,
                               std::shared_ptr<RpcConnection> conn)
        : method_(method), iface_(std::move(iface)), conn_(std::move(conn)) {}

    void SendRequest() override;
    void SendResponse(std::shared_ptr<RpcResponse> response) override;
    void RecRequest(std::shared_ptr<RpcBody> rpcbody) override;
    void RecRequest(std::shared_ptr<RpcRequest> request) override;
    void RecResponse(std::shared_ptr<RpcBody> rpcbody) override;
    void RecResponse(std::shared_ptr<RpcResponse> response) override;

  private:
    // Calls the handler; returns the response to send, or nullptr when nothing goes back.
    std::shared_ptr<RpcResponse> GetResponse();

    const RpcMethodInfo* method_;
    std::shared_ptr<RpcHandler> iface_;
    std::shared_ptr<RpcConnection> conn_;
    std::shared_ptr<RpcRequest> request_;
};
