#pragma once
// The search screen's data: the room being matched and who is in it.
// Owned by its controller. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/http/Player.h"
#include "rpc/RpcPlayer.h"
#include "ui/framework/BaseModel.h"

class UIRandomFindModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    // The rivals shown so far, in arrival order. Shared: a profile fetch in flight fills its
    // record after the list may have moved on.
    std::vector<std::shared_ptr<Player>> pkList;
    std::vector<int> ids;  // every player id of the last room list, the local player included
    int roomLevel = 0;
    int playerCount = 0;  // players in the last room list, the local player included

    // A room list from the server: new rivals are made (robots at once, real players once
    // their profile arrives) and announced with AddPlayer; players gone are removed and
    // announced with RemovePlayer.
    void UpdateList(const std::vector<RpcPlayer>& players);
    // Empties the lists for a new search; profiles still in flight for the old one are dropped.
    void Clear();

  private:
    void Arrived(const std::shared_ptr<Player>& p);
    void Remove(std::int32_t id);

    std::uint64_t search_ = 0;  // advanced by Clear, so a late profile knows it is stale
    // Lets a late profile find out whether this model still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
