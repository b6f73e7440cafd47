#pragma once
// One frame: its head and the body bytes (one struct in the binary protocol).
#include <cstdint>
#include <memory>
#include <vector>

#include "rpc/RpcHead.h"
#include "rpc/TBinaryProtocol.h"

class RpcBody {
  public:
    RpcHead head;
    std::vector<std::uint8_t> binary;

    static std::shared_ptr<RpcBody> NewEmpty() { return std::make_shared<RpcBody>(); }
    // The frame bytes: head length, head (already made with makeToBinary), body length, body.
    std::vector<std::uint8_t> ToBinary() const;
    // Parses one frame; fails with "buf is null" on an empty array and on lengths that run past
    // the end of the array.
    static std::shared_ptr<RpcBody> FromBuffer(const std::vector<std::uint8_t>& bytes);
    static std::shared_ptr<RpcBody> FromBuffer(const std::uint8_t* bytes, std::size_t size);

    // A writer over a new encode transport; the transport is owned by the protocol.
    static std::unique_ptr<TBinaryProtocol> GetOutProtocol();
    // A reader over `bytes`, which must outlive it.
    static std::unique_ptr<TBinaryProtocol> GetInProtocol(const std::vector<std::uint8_t>& bytes);
};
