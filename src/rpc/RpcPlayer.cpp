#include "rpc/RpcPlayer.h"

#include "rpc/Codec.h"

const RecordInfo& RpcPlayer::StaticInfo() {
    static const RecordInfo* info = [] {
        auto* i = new RecordInfo(kTypeName, [] { return RpcRecordPtr(std::make_shared<RpcPlayer>()); });
        i->fields = {
            RpcField<&RpcPlayer::Id>(1, "Id"),
            RpcField<&RpcPlayer::Name>(2, "Name"),
            RpcField<&RpcPlayer::Photo>(3, "Photo"),
            RpcField<&RpcPlayer::Status>(4, "Status"),
        };
        i->Validate();
        return i;
    }();
    return *info;
}
