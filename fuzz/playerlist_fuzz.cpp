// A room record straight from bytes, then written back: what decodes must encode again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "rpc/Codec.h"
#include "rpc/PlayerList.h"
#include "rpc/RpcBodyTransports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlayerList room;
    try {
        RpcBodyDecodeTransport in(data, size);
        TBinaryProtocol p(&in);
        Codec::ReadStruct(p, room);
    } catch (const std::exception&) {
        return 0;
    }
    RpcBodyEndodeTransport out;
    TBinaryProtocol w(&out);
    Codec::WriteStruct(w, &room);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    PlayerList again;
    RpcBodyDecodeTransport in2(bytes);
    TBinaryProtocol r(&in2);
    Codec::ReadStruct(r, again);
    if (!(again == room)) std::abort();  // a round trip must give back the same room
    return 0;
}
