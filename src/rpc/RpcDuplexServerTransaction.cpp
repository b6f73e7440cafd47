/*
 * Handles one call made by the server, from the received body to the reply. RecRequest wraps the
 * body in a request and decodes the arguments, GetResponse calls the handler and encodes its
 * result, and SendResponse writes the frame to the connection. The steps run one after another on
 * the calling thread, so a slow handler holds that thread up. request_ has to be set by RecRequest
 * before the other two run, as both read it.
 */
#include "rpc/RpcDuplexServerTransaction.h"

#include "engine/DebugLog.h"
#include "rpc/RpcDuplexClientTransaction.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/StringHashCode.h"

void RpcDuplexServerTransaction::SendRequest() {
    throw NotSupportedException("The method or operation is not implemented.");
}
void RpcDuplexServerTransaction::RecResponse(std::shared_ptr<RpcBody>) {
    throw NotSupportedException("The method or operation is not implemented.");
}
void RpcDuplexServerTransaction::RecResponse(std::shared_ptr<RpcResponse>) {
    throw NotSupportedException("The method or operation is not implemented.");
}

void RpcDuplexServerTransaction::RecRequest(std::shared_ptr<RpcBody> rpcbody) {
    auto request = std::make_shared<RpcRequest>();
    request->body = rpcbody;
    request->seqId = rpcbody->head.seqid;
    request->serviceMethodName = rpcbody->head.serviceMethodName;
    request->requestType = rpcbody->head.type;
    RecRequest(request);
}

void RpcDuplexServerTransaction::RecRequest(std::shared_ptr<RpcRequest> request) {
    request_ = request;
    request_->method = method_;
    request_->Decode(method_->params);  // a body that does not decode reaches the processor
    try {
        std::shared_ptr<RpcResponse> response = GetResponse();
        // A null response means that nothing goes back, as for a one-way call. One that holds an
        // exception has no encoded head and is held back too.
        if (response && !response->exception) SendResponse(response);
    } catch (const std::exception& e) {
        // Takes the errors of GetResponse and SendResponse; they are logged and go no further.
        DebugLog::Remote(std::string("InvokeCallback ") + e.what(), 0);
        DebugLog::LogError(std::string("InvokeCallback ") + e.what());
    }
}

std::shared_ptr<RpcResponse> RpcDuplexServerTransaction::GetResponse() {
    const std::uint8_t type = request_->body->head.type;
    // Checked outside the inner try, so the handler is not called and RecRequest logs the error.
    if (type == 0) throw ArgumentException("Message type is empty!");
    try {
        RpcValue result = method_->invoke(*iface_, request_->reqArgs);
        // The handler has run by now; its return value is dropped because a one-way caller expects
        // no reply.
        if (type == static_cast<std::uint8_t>(TMessageType::Oneway)) return nullptr;
        auto response = std::make_shared<RpcResponse>();
        response->result = std::move(result);
        response->method = method_;
        response->seqId = request_->seqId;
        // Worked out from the declared method name, not copied from the request's head.
        response->serviceMethodName = StringHashCode(method_->name);
        // Comes after the ids and the result are set, because Encode copies them into the body.
        response->Encode();
        return response;
    } catch (const std::exception& e) {
        const RpcServiceInfo* info = iface_->ServiceInfo();
        DebugLog::Remote(std::string("getResponse. ") + e.what(), 0);
        DebugLog::LogError("method name " + (info ? info->typeName : std::string("?")) + "." + method_->name);
        // For a failed Call an error response is still built, but RecRequest sees its exception
        // and does not send it.
        if (type != static_cast<std::uint8_t>(TMessageType::Call)) return nullptr;
        try {
            // An error reply cannot be encoded, so nothing goes back to the server.
            return RpcResponse::FromException(std::current_exception(), *request_->body);
        } catch (const std::exception& inner) {
            DebugLog::LogError(std::string("occur an error when serialize an exception object. ") +
                               inner.what());
            return nullptr;
        }
    }
}

void RpcDuplexServerTransaction::SendResponse(std::shared_ptr<RpcResponse> response) {
    if (!response) throw ArgumentException("response is null");
    // The head's bytes are filled in by makeToBinary, which Encode reaches only for a response
    // without an exception.
    if (!response->body || response->body->head.binary.empty()) throw ArgumentException("Rpcbody is null");
    // The local pointer keeps the protocol alive for the whole write, even if the connection is
    // closed meanwhile.
    std::shared_ptr<TBinaryProtocol> proto = conn_->Proto();
    if (!proto) throw ArgumentException("Rpc connection is closed");
    std::vector<std::uint8_t> frame = response->body->ToBinary();
    try {
        WriteEnvelope(*proto, frame);
    } catch (const std::exception& e) {
        DebugLog::Remote(std::string("SendResponse. ") + e.what(), 0);
        throw;
    }
    DebugLog::Log("encoding done, service name is " + std::to_string(request_->serviceMethodName) +
                  " seqid " + std::to_string(request_->seqId));
}
