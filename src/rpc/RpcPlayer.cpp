/*
 * Builds the record's type description once, on first use, from its name, a factory and its
 * numbered fields.
 */
#include "rpc/RpcPlayer.h"

#include "rpc/Codec.h"

const RecordInfo& RpcPlayer::StaticInfo() {
    static const RecordInfo* info = [] {
        auto* i = new RecordInfo(kTypeName, [] { return RpcRecordPtr(std::make_shared<RpcPlayer>()); });
        RpcFieldsOf<RpcPlayer>::type::Register(*i, {{1, "Id"}, {2, "Name"}, {3, "Photo"}, {4, "Status"}});
        return i;
    }();
    return *info;
}
