/*
 * Turns a call's arguments into numbered struct fields and back. Encode starts a fresh body, fills
 * in its head and writes each present argument under its position plus one. Decode reads fields
 * until the end code 0, using the id to find the declared parameter type, and skips ids that no
 * parameter has.
 */
#include "rpc/RpcRequest.h"

#include "rpc/RpcBodyTransports.h"

void RpcRequest::Encode() {
    body = RpcBody::NewEmpty();
    body->head.serviceMethodName = serviceMethodName;
    body->head.type = requestType;
    body->head.seqid = seqId;
    // Packs the three values set above, so it has to follow them.
    body->head.makeToBinary();

    RpcBodyEndodeTransport memory;
    TBinaryProtocol out(&memory);
    out.WriteStructBegin();  // "ra"
    for (std::size_t i = 0; i < reqArgs.size(); ++i) {
        const RpcValue& arg = reqArgs[i];
        // Ids count positions: for the arguments 5, absent, 7 the fields written are 1 and 3.
        const auto id = static_cast<std::int16_t>(i + 1);
        if (arg.IsAbsent()) continue;  // its id stays used up
        TType code = TypeAdapter::GetCode(arg.ActualType());
        if (code == TType::Struct) {
            out.WriteFieldBegin(TType::Struct, id);
            WriteStruct(out, arg.Get<RpcRecordPtr>().get());
            out.WriteFieldEnd();
        } else {
            WritePrimitive(out, arg, code, id);
        }
    }
    out.WriteFieldStop();
    out.WriteStructEnd();
    out.Transport()->Flush();
    body->binary = memory.GetBuffer();
}

void RpcRequest::Decode(const std::vector<const RpcType*>& type) {
    if (!body) throw ArgumentException("body is null");
    RpcBodyDecodeTransport memory(body->binary);
    TBinaryProtocol in(&memory);
    std::vector<RpcValue> args;
    in.ReadStructBegin();
    for (;;) {
        std::int16_t id = 0;
        std::uint8_t code = in.ReadFieldBegin(id);
        if (code == 0) break;
        // With two declared parameters, ids -1, 0 and 3 are skipped. Testing for less than 1 first
        // keeps a negative id from being cast to a huge index.
        if (id < 1 || static_cast<std::size_t>(id) > type.size()) {
            in.Skip(code);
        } else {
            const RpcType* param = type[static_cast<std::size_t>(id - 1)];
            RpcValue v;
            if (code == 12) {
                // Only a record parameter has a record type to create the object from.
                if (param->kind != RpcKind::Record)
                    throw TProtocolException("Field type 12 does not match the parameter type");
                RpcRecordPtr rec = param->record->create();
                ReadStruct(in, *rec);
                v = RpcValue(rec);
            } else {
                v = ReadPrimitive(in, code, param);
            }
            // Arguments keep the order their fields arrive in, whatever their ids.
            if (!v.IsAbsent()) args.push_back(std::move(v));
        }
        in.ReadFieldEnd();
    }
    in.ReadStructEnd();
    // Assigned once the whole body has been read, so a decode that throws leaves the earlier
    // arguments in place.
    reqArgs = std::move(args);
}
