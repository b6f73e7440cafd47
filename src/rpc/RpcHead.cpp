/*
 * Packs a frame's head into 13 bytes, each integer with its highest byte first.
 */
#include "rpc/RpcHead.h"

namespace {
std::uint8_t* PutInt(std::uint8_t* p, std::int32_t v) {
    // Unsigned, so the shifts bring in no sign bits: -2 is written as FF FF FF FE.
    const auto u = static_cast<std::uint32_t>(v);
    *p++ = static_cast<std::uint8_t>(u >> 24);
    *p++ = static_cast<std::uint8_t>(u >> 16);
    *p++ = static_cast<std::uint8_t>(u >> 8);
    *p++ = static_cast<std::uint8_t>(u);
    return p;
}
}  // namespace

const std::vector<std::uint8_t>& RpcHead::makeToBinary() {
    std::uint8_t b[kSize];
    std::uint8_t* p = PutInt(b, serviceMethodName);
    *p++ = static_cast<std::uint8_t>(type);
    p = PutInt(p, seqid);
    // The reserved word is always zero and completes the 4 + 1 + 4 + 4 bytes.
    PutInt(p, 0);
    binary.assign(b, b + kSize);
    return binary;
}
