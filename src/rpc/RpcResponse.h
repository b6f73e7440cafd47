#pragma once
// A reply: encodes a handler's result into a frame, or decodes a received reply's result (on
// demand, for the type the caller expects). Also carries errors produced locally.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "rpc/Codec.h"
#include "rpc/ExtendsMessage.h"
#include "rpc/RpcBody.h"

class RpcResponse : public Codec {
  public:
    std::shared_ptr<RpcBody> body;
    RpcValue result;
    std::exception_ptr exception;
    const RpcMethodInfo* method = nullptr;
    std::int32_t seqId = 0;
    std::shared_ptr<ExtendsMessage> extMsg;
    std::int32_t serviceMethodName = 0;

    void Encode() override;
    // `type` holds one element: the expected result type.
    void Decode(const std::vector<const RpcType*>& type) override;

    // A response that carries `error` for the call whose request body is `requestBody`.
    static std::shared_ptr<RpcResponse> FromException(std::exception_ptr error, const RpcBody& requestBody);
    // The message of the carried error, empty when there is none.
    std::string ErrorMessage() const;
};
