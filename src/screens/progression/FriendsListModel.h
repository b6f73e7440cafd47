#pragma once
// The friends list's data: one Player per friend of the local player, in display order, with
// the online state the game server last reported. The waiting room and the settlement read it
// too. Owned by its controller. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/http/Player.h"
#include "rpc/RpcPlayer.h"
#include "ui/framework/BaseModel.h"

class FriendsListModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    // Whether a friend with that uid is in the list.
    bool IsFriends(std::int32_t id) const {
        for (const auto& f : friends)
            if (f->Uid() == id) return true;
        return false;
    }

    // Asks the game server for the friends' online states (answered later through
    // UpdatePlayerStatus); an empty list still asks, with no ids.
    void QueryPlayerStatus() const;
    // Rebuilds `friends` from the local player's friend list (every state back to 0).
    void Rebuild();
    // Applies a status report and puts every friend not OFFLINE before every OFFLINE one.
    void ApplyStatus(const std::vector<RpcPlayer>& reported);

    // Shared so that a profile opened from the list outlives a rebuild of the list.
    std::vector<std::shared_ptr<Player>> friends;
};
