#pragma once
// The 13-byte head of a frame: method key, message type, sequence id and a reserved word.
#include <cstdint>
#include <vector>

class RpcHead {
  public:
    static constexpr int kSize = 13;

    std::int32_t serviceMethodName = 0;
    std::uint8_t type = 0;
    std::int32_t seqid = 0;
    std::vector<std::uint8_t> binary;

    // Encodes the head into `binary` and returns it.
    const std::vector<std::uint8_t>& makeToBinary();
};
