/*
 * Carries the outcome of a call, either a result or an exception. Encode writes the result as
 * field 0 of a struct, and Decode reads it back with the method's declared return type or turns an
 * error reply into an exception. FromException builds the response for a call that failed on this
 * side, such as one that timed out.
 */
#include "rpc/RpcResponse.h"

#include "engine/DebugLog.h"
#include "rpc/RpcBodyTransports.h"

void RpcResponse::Encode() {
    body = RpcBody::NewEmpty();
    body->head.serviceMethodName = serviceMethodName;
    body->head.seqid = seqId;
    // The body then has its ids but neither packed head bytes nor a payload, and SendResponse
    // refuses such a body.
    if (exception) {
        DebugLog::Log("Encode an exception");
        return;  // error replies are never sent
    }
    body->head.type = static_cast<std::uint8_t>(TMessageType::Reply);
    body->head.makeToBinary();

    RpcBodyEndodeTransport memory;
    TBinaryProtocol out(&memory);
    out.WriteStructBegin();  // "rs"
    const RpcType* actual = result.ActualType();
    // A result without a type means no value; it is still written, as an empty Void field.
    TType code = actual == nullptr ? TType::Void : TypeAdapter::GetCode(actual);
    if (code == TType::Void) {
        out.WriteFieldBegin(TType::Void, 0);
        out.WriteFieldEnd();
    } else if (code == TType::Struct) {
        out.WriteFieldBegin(TType::Struct, 0);
        WriteStruct(out, result.Get<RpcRecordPtr>().get());
        out.WriteFieldEnd();
    } else {
        WritePrimitive(out, result, code, 0);
    }
    out.WriteFieldStop();
    out.WriteStructEnd();
    out.Transport()->Flush();
    body->binary = memory.GetBuffer();
}

namespace {

// Accepts the fields in any order. A missing one leaves its default, an empty message or kind 0.
TApplicationException ReadErrorRecord(TBinaryProtocol& in) {
    std::string message;
    std::int32_t kind = 0;
    in.ReadStructBegin();
    for (;;) {
        std::int16_t id = 0;
        std::uint8_t code = in.ReadFieldBegin(id);
        if (code == 0) break;
        // Id and type code must both fit: field 1 with code 8 is skipped, not read as a string.
        if (id == 1 && code == 11)
            message = in.ReadString();
        else if (id == 2 && code == 8)
            kind = in.ReadI32();
        else
            in.Skip(code);
        in.ReadFieldEnd();
    }
    in.ReadStructEnd();
    return TApplicationException(message, kind);
}

}  // namespace

// Only type[0], the declared return type, is used.
void RpcResponse::Decode(const std::vector<const RpcType*>& type) {
    if (type.empty()) throw ArgumentException("Value cannot be null. Parameter name: type");
    if (!body) throw ArgumentException("Value cannot be null. Parameter name: body");
    RpcBodyDecodeTransport memory(body->binary);
    TBinaryProtocol in(&memory);
    if (body->head.type == static_cast<std::uint8_t>(TMessageType::Exception)) {
        // An error reply makes Decode return normally with `result` untouched, so callers have to
        // look at `exception`.
        exception = std::make_exception_ptr(ReadErrorRecord(in));
        DebugLog::Log("read an Exception");
        DebugLog::Remote("read an Exception", 1);
        return;
    }
    const RpcType* expected = type[0];
    const bool isVoid = expected != nullptr && expected->kind == RpcKind::Void;
    if (expected == nullptr) throw ArgumentException("Result object is null");
    // Prepared before reading because ReadStruct fills an existing record in place; a void method
    // starts with no value.
    RpcValue value = isVoid ? RpcValue() : TypeAdapter::GetWrap(expected);
    in.ReadStructBegin();
    for (;;) {
        std::int16_t id = 0;
        std::uint8_t code = in.ReadFieldBegin(id);
        if (code == 0) break;
        if (id != 0) {
            in.Skip(code);  // only field 0 carries the result
        } else if (code == 1) {
            // void: the result stays as it is
        } else if (code == 12) {
            if (!value.Is<RpcRecordPtr>())
                throw TProtocolException("Field type 12 does not match the result type");
            ReadStruct(in, *value.Get<RpcRecordPtr>());
        } else {
            // The declared type stands in while there is no value to take a type from.
            const RpcType* current = value.IsAbsent() ? expected : value.ActualType();
            value = ReadPrimitive(in, code, current);
        }
        in.ReadFieldEnd();
    }
    in.ReadStructEnd();
    // Set last, so a body that fails halfway does not leave a partial result.
    result = std::move(value);
    std::string line = "seqid = " + std::to_string(body->head.seqid) + " decoding done";
    DebugLog::Log(line);
    DebugLog::Remote(line, 1);
}

std::shared_ptr<RpcResponse> RpcResponse::FromException(std::exception_ptr error,
                                                        const RpcBody& requestBody) {
    auto r = std::make_shared<RpcResponse>();
    r->exception = std::move(error);
    // The ids come from the request's head, so the error can be matched to its call: a request
    // with seqid 7 gives a response with seqId 7.
    r->seqId = requestBody.head.seqid;
    r->serviceMethodName = requestBody.head.serviceMethodName;
    r->Encode();
    return r;
}

std::string RpcResponse::ErrorMessage() const {
    if (!exception) return {};
    try {
        // An exception_ptr gives no direct access to its exception, so it is thrown again to read
        // the text.
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return e.what();
    }
}
