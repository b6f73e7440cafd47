// Received datagrams: envelope, frame, then the body decoded as a "GameCallback" request (with the
// parameter types of the method the key names, or of one picked by the key) and as a reply.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "rpc/PlayerList.h"
#include "rpc/RpcBody.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcCatalog.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<RpcBody> body;
    try {
        // As the reading thread does: a length, then that many bytes, then the frame.
        RpcBodyDecodeTransport datagram(data, size);
        TBinaryProtocol envelope(&datagram);
        std::vector<std::uint8_t> frame = envelope.ReadBinary();
        body = RpcBody::FromBuffer(frame);
    } catch (const std::exception&) {
        // Also parse the input as a bare frame, so the frame parser sees every byte pattern.
        try {
            body = RpcBody::FromBuffer(data, size);
        } catch (const std::exception&) {
            return 0;
        }
    }
    static const std::vector<const RpcCatalogEntry*> callbacks = RpcCatalog::GameCallback();
    const RpcCatalogEntry* entry = RpcCatalog::FindByKey(body->head.serviceMethodName);
    if (entry == nullptr)
        entry = callbacks[static_cast<std::uint32_t>(body->head.serviceMethodName) % callbacks.size()];
    try {
        RpcRequest request;
        request.body = body;
        request.Decode(entry->params);
        for (const RpcValue& v : request.reqArgs) (void)v.ActualType();
    } catch (const std::exception&) {
    }
    static const RpcType* results[] = {TypeOf<std::int64_t>(), TypeOf<void>(),
                                       TypeOf<PlayerList>(),   TypeOf<std::vector<RpcPlayer>>(),
                                       TypeOf<std::string>(),  TypeOf<std::vector<std::int32_t>>()};
    try {
        RpcResponse reply;
        reply.body = body;
        reply.Decode({results[static_cast<std::uint32_t>(body->head.seqid) % 6]});
    } catch (const std::exception&) {
    }
    return 0;
}
