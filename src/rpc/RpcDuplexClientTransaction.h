#pragma once
// An outgoing call: sent once, completed once (reply, time-out or Destroy), its callback run on
// the thread pool.
#include <cstdint>
#include <memory>
#include <mutex>

#include "rpc/RpcConnection.h"
#include "rpc/RpcDuplexTransaction.h"

class RpcDuplexClientTransaction : public RpcDuplexTransaction {
  public:
    RpcDuplexClientTransaction(std::shared_ptr<RpcRequest> request, RpcCallback callback,
                               std::shared_ptr<TBinaryProtocol> proto, const RpcConnection* owner = nullptr,
                               bool handOff = false);

    void SendRequest() override;
    void SendResponse(std::shared_ptr<RpcResponse> response) override;
    void RecRequest(std::shared_ptr<RpcBody> rpcbody) override;
    void RecRequest(std::shared_ptr<RpcRequest> request) override;
    void RecResponse(std::shared_ptr<RpcBody> rpcbody) override;
    void RecResponse(std::shared_ptr<RpcResponse> response) override;

    const std::shared_ptr<RpcRequest>& Request() const { return request_; }
    std::int64_t StartTime() const { return startTime_; }
    bool HasCallback() const { return static_cast<bool>(callback_); }
    // The connection the call was sent on (compared only, never dereferenced).
    const RpcConnection* Owner() const { return owner_; }

  private:
    // Runs the callback with the reply; an error escaping it is logged.
    static void Deliver(const RpcCallback& callback, std::shared_ptr<RpcResponse> response);

    RpcCallback callback_;
    std::shared_ptr<TBinaryProtocol> proto_;
    std::shared_ptr<RpcRequest> request_;
    std::mutex responseLock_;  // guards response_
    std::shared_ptr<RpcResponse> response_;
    std::int64_t startTime_;
    const RpcConnection* owner_;
    bool handOff_;  // the callback only hands the result over: run it where the call completes
};

// Writes one envelope (length + frame) and flushes it as one piece, holding the protocol's write
// lock; on failure the write buffer is rewound and the error passed on.
void WriteEnvelope(TBinaryProtocol& proto, const std::vector<std::uint8_t>& frame);
