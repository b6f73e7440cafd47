#pragma once
// What a call's callback receives: the reply (or the local error), decoded on first use.
#include <exception>
#include <memory>
#include <mutex>

#include "rpc/RpcResponse.h"

class RpcResult {
  public:
    explicit RpcResult(std::shared_ptr<RpcResponse> response) : response_(std::move(response)) {}

    // Raises the call's error (time-out, disconnection, an Exception reply); otherwise the result
    // decoded for `type` (absent if the reply has none).
    RpcValue GetValue(const RpcType* type);
    template <class T>
    T Get() {
        return FromRpcValue<T>(GetValue(TypeOf<T>()));
    }
    // The call's error, or nullptr; decodes the reply once (ignoring decoding failures) to find out.
    std::exception_ptr GetError();
    std::shared_ptr<RpcResponse> GetResponse() const { return response_; }

  private:
    std::mutex lock_;  // guards decoding of response_
    std::shared_ptr<RpcResponse> response_;
    bool decoded_ = false;
};
