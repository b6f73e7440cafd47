#include "rpc/PlayerList.h"

#include "rpc/Codec.h"

const RecordInfo& PlayerList::StaticInfo() {
    static const RecordInfo* info = [] {
        auto* i = new RecordInfo(kTypeName, [] { return RpcRecordPtr(std::make_shared<PlayerList>()); });
        i->fields = {
            RpcField<&PlayerList::Players>(1, "Players"),
            RpcField<&PlayerList::MasterId>(2, "MasterId"),
            RpcField<&PlayerList::RoomId>(3, "RoomId"),
        };
        i->Validate();
        return i;
    }();
    return *info;
}
