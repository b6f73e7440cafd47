/*
 * Sends one outgoing call and later passes its outcome to the callback. SendRequest turns the body
 * into a frame and writes it with WriteEnvelope, which replies to the server's calls use as well.
 * RecResponse takes the reply or the time-out error, stores it and has Deliver run the callback,
 * either on the spot or on the thread pool. The operations of an incoming call throw.
 */
#include "rpc/RpcDuplexClientTransaction.h"

#include "engine/DebugLog.h"
#include "rpc/BufferIOStreamTransport.h"
#include "rpc/RpcClock.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/RpcResult.h"
#include "rpc/RpcThreadPool.h"

void WriteEnvelope(TBinaryProtocol& proto, const std::vector<std::uint8_t>& frame) {
    // One lock spans the write and the flush, so envelopes sent by several threads over the same
    // protocol cannot mix.
    std::scoped_lock lock(proto.WriteLock());
    try {
        proto.WriteBinary(frame);
        proto.Transport()->Flush();
    } catch (...) {
        // Bytes left over from a failed envelope would otherwise go out ahead of the next one and
        // break its framing.
        if (auto* buffered = dynamic_cast<BufferIOStreamTransport*>(proto.Transport())) buffered->Reset();
        throw;
    }
}

// The age checked by the time-out sweep counts from this construction, not from SendRequest.
RpcDuplexClientTransaction::RpcDuplexClientTransaction(std::shared_ptr<RpcRequest> request,
                                                       RpcCallback callback,
                                                       std::shared_ptr<TBinaryProtocol> proto,
                                                       const RpcConnection* owner, bool handOff)
    : callback_(std::move(callback)),
      proto_(std::move(proto)),
      request_(std::move(request)),
      startTime_(CurrentTimeMillis()),
      owner_(owner),
      handOff_(handOff) {}

void RpcDuplexClientTransaction::SendRequest() {
    if (!request_ || !request_->body) throw ArgumentException("Rpcbody is null");
    // Built before WriteEnvelope takes the write lock, so other senders do not wait for the
    // encoding.
    std::vector<std::uint8_t> frame = request_->body->ToBinary();
    try {
        WriteEnvelope(*proto_, frame);
    } catch (const std::exception& e) {
        std::string line = std::string("SendRequest  ++error") + e.what();
        DebugLog::Remote(line, 0);
        DebugLog::Screen(line);
        // Passed on after logging, because the callback is not run from here and the caller must
        // learn of the failure.
        throw;
    }
}

void RpcDuplexClientTransaction::SendResponse(std::shared_ptr<RpcResponse>) {
    throw NotSupportedException("The method or operation is not implemented.");
}
void RpcDuplexClientTransaction::RecRequest(std::shared_ptr<RpcBody>) {
    throw NotSupportedException("The method or operation is not implemented.");
}
void RpcDuplexClientTransaction::RecRequest(std::shared_ptr<RpcRequest>) {
    throw NotSupportedException("The method or operation is not implemented.");
}

void RpcDuplexClientTransaction::RecResponse(std::shared_ptr<RpcBody> rpcbody) {
    auto response = std::make_shared<RpcResponse>();
    // The result stays encoded: just the body and the ids from its head are put into the response.
    response->body = rpcbody;
    response->seqId = rpcbody->head.seqid;
    response->serviceMethodName = rpcbody->head.serviceMethodName;
    RecResponse(response);
}

void RpcDuplexClientTransaction::RecResponse(std::shared_ptr<RpcResponse> response) {
    {
        // Held for the assignment alone, so the callback never runs under it.
        std::scoped_lock lock(responseLock_);
        response_ = response;
    }
    if (DebugLog::Wants(LogLevel::Info))
        DebugLog::Log("Has read a response message. seq " + std::to_string(response->seqId) + " name " +
                      std::to_string(response->serviceMethodName));
    // A hand-off callback runs right here, without copying it; any other takes one hop to the pool
    // and runs on the pool thread that takes it.
    if (handOff_)
        Deliver(callback_, std::move(response));
    else
        RpcThreadPool::Post([callback = callback_, response = std::move(response)]() mutable {
            Deliver(callback, std::move(response));
        });
}

void RpcDuplexClientTransaction::Deliver(const RpcCallback& callback, std::shared_ptr<RpcResponse> response) {
    try {
        if (callback) {
            DebugLog::Log("Invoke client callback");
            callback(std::make_shared<RpcResult>(std::move(response)));
        } else {
            DebugLog::Log("There is no return value");
        }
    } catch (const std::exception& e) {
        // The error stops here, so a failing callback does not disturb the thread that completes
        // the call.
        DebugLog::Remote(std::string("InvokeCallback client response ") + e.what(), 0);
        DebugLog::LogError(std::string("InvokeCallback client response ") + e.what());
    }
}
