#pragma once
// A call: encodes the arguments into a frame, or decodes a received frame's arguments with the
// called method's declared parameter types.
#include <cstdint>
#include <memory>
#include <vector>

#include "rpc/Codec.h"
#include "rpc/ExtendsMessage.h"
#include "rpc/RpcBody.h"

class RpcRequest : public Codec {
  public:
    std::shared_ptr<RpcBody> body;
    std::vector<RpcValue> reqArgs;
    const RpcMethodInfo* method = nullptr;
    std::int32_t seqId = 0;
    std::shared_ptr<ExtendsMessage> extMsg;
    std::int32_t serviceMethodName = 0;
    std::uint8_t requestType = 0;

    void Encode() override;
    void Decode(const std::vector<const RpcType*>& type) override;
};
