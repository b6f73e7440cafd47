#pragma once
// A room: its players, the master's id and the room id.
#include <cstdint>
#include <string>
#include <vector>

#include "rpc/RpcPlayer.h"

class PlayerList : public RpcSerializable {
  public:
    static constexpr const char* kTypeName = "PlayerList";
    std::vector<RpcPlayer> Players;
    std::int32_t MasterId = 0;
    std::string RoomId;

    static const RecordInfo& StaticInfo();
    const RecordInfo& Info() const override { return StaticInfo(); }
    bool operator==(const PlayerList& o) const {
        return Players == o.Players && MasterId == o.MasterId && RoomId == o.RoomId;
    }
};
