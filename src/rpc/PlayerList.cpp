/*
 * Builds the field table of PlayerList once, on first use, and keeps it until the process ends.
 */
#include "rpc/PlayerList.h"

#include "rpc/Codec.h"

const RecordInfo& PlayerList::StaticInfo() {
    static const RecordInfo* info = [] {
        auto* i = new RecordInfo(kTypeName, [] { return RpcRecordPtr(std::make_shared<PlayerList>()); });
        // Ids pair with member pointers by position.
        RpcRecordFields<&PlayerList::Players, &PlayerList::MasterId, &PlayerList::RoomId>::Register(
            *i, {{1, "Players"}, {2, "MasterId"}, {3, "RoomId"}});
        return i;
    }();
    return *info;
}
