/*
 * Holds one player's data and lists its members a second time for the codec, which reads and
 * writes them through that list.
 */
#pragma once
// The game server's player record.
#include <cstdint>
#include <string>

#include "rpc/RpcTypes.h"

class RpcPlayer : public RpcSerializable {
  public:
    static constexpr const char* kTypeName = "RpcPlayer";
    std::int32_t Id = 0;
    std::string Name;
    std::string Photo;
    std::int32_t Status = 0;

    static const RecordInfo& StaticInfo();
    const RecordInfo& Info() const override { return StaticInfo(); }
    bool operator==(const RpcPlayer& o) const {
        return Id == o.Id && Name == o.Name && Photo == o.Photo && Status == o.Status;
    }
};

// Keeps the order of ids 1 to 4 in StaticInfo; a new member belongs at the same place in both
// lists, and in operator==.
template <>
struct RpcFieldsOf<RpcPlayer> {
    using type = RpcRecordFields<&RpcPlayer::Id, &RpcPlayer::Name, &RpcPlayer::Photo, &RpcPlayer::Status>;
};
