#include "rpc/RpcConnection.h"

#include <thread>

#include "engine/DebugLog.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/RpcDuplexClientTransaction.h"
#include "rpc/RpcDuplexServerTransaction.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/StringHashCode.h"

std::shared_ptr<RpcDuplexServerTransaction> RpcConnection::CreateServerTransaction(
    const RpcMethodInfo* method, std::shared_ptr<RpcHandler> iface) {
    return std::make_shared<RpcDuplexServerTransaction>(method, std::move(iface), shared_from_this());
}

std::int32_t RpcConnection::Send(std::shared_ptr<ExtendsMessage> extMsg, const std::string& serviceMethodName,
                                 RpcCallback callback, std::uint8_t reqType, std::vector<RpcValue> args,
                                 bool handOff) {
    std::shared_ptr<TBinaryProtocol> proto = Proto();
    if (!proto) throw ArgumentException("Rpc connection is closed");
    if (serviceMethodName.empty()) throw ArgumentException("ServiceMethodName is null");
    const std::int32_t seqid = RpcConnectionManager::INSTANCE().GetSeqid();

    auto request = std::make_shared<RpcRequest>();
    request->reqArgs = std::move(args);
    request->seqId = seqid;
    request->serviceMethodName = StringHashCode(serviceMethodName);
    request->requestType = reqType;
    request->extMsg = std::move(extMsg);
    try {
        request->Encode();
    } catch (const std::exception& e) {
        LogEncodeFailure(e.what());
        throw;
    }
    auto trans =
        std::make_shared<RpcDuplexClientTransaction>(request, std::move(callback), proto, this, handOff);
    if (reqType != 4 || RegistersOneway()) {
        LogRegistered(seqid, TransMap().Add(seqid, trans));
    }
    try {
        trans->SendRequest();
    } catch (const std::exception& e) {
        // The call stays registered; the sweep expires it.
        LogSendFailure(e.what());
        throw;
    }
    return seqid;
}

void RpcConnection::FailAllOutstanding(const std::string& failurePrefix) {
    for (const auto& snap : TransMap().Snapshot()) {
        // Only this connection's calls: the table is shared by every connection of the kind, and
        // the end of an old connection must not fail the calls of its replacement.
        if (snap->Owner() != this) continue;
        // Take each call out first: a reply racing this loop then finds nothing to complete.
        auto trans = TransMap().Remove(snap->Request()->seqId);
        if (!trans) continue;
        try {
            auto request = trans->Request();
            if (!request->body) continue;
            auto response = RpcResponse::FromException(
                std::make_exception_ptr(DisconnectionException("Destroy Rpc connection")), *request->body);
            trans->RecResponse(response);
        } catch (const std::exception& e) {
            DebugLog::Remote(failurePrefix + e.what(), 1);
            DebugLog::LogError(failurePrefix + e.what());
        }
    }
}

void RpcConnection::StartReading() {
    // The thread keeps the connection alive until its loop has ended and it left the cache.
    std::thread([self = shared_from_this()] { self->ReadingLoop(); }).detach();
}
