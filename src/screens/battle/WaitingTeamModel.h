#pragma once
// The friends' waiting room's data: one row per friend with its invitation state, the two
// contenders, the room, its owner flag and the mate. Owned by UIWaitingTeamViewController.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/http/Player.h"
#include "ui/framework/BaseModel.h"
#include "ui/framework/waitType.h"

class FriendsListModel;
class RpcPlayer;

// State of one friend row.
enum class TeamState : std::int32_t {
    idle = 0,     // may be invited
    Invited = 1,  // invitation pending
    agree = 2,    // in the room
    Refuse = 3,   // declined
};

struct TeamPlayer {
    Player player;  // the friend's record
    TeamState state = TeamState::idle;
};

class WaitingTeamModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    // Starts a room: empties the rows and contenders, keeps `id`, sets the local player's state
    // to friendsMatch, one idle row per friend (in the friends list's order), the local player
    // as the first contender.
    void InitPlayerList(waitType type, const std::string& id);
    // The answer to an invitation: status 1 makes the friend's row agree, 0 Refuse.
    void UPdateStates(std::int32_t id, std::int32_t status);
    // A room list from the server (at most the local player and one mate). `completion` runs
    // when the contenders changed; for a mate who is no friend only once the profile has come.
    void UpdatePKList(const std::vector<RpcPlayer>* players, std::int32_t masterId,
                      std::function<void()> completion);
    // Removes the mate from the contenders and sets its row back to idle.
    void DropMate();
    // Takes the friends' online states the friends list last heard of into the rows.
    void RefreshStatuses();
    // The row of that friend, or null.
    TeamPlayer* FindTeam(std::int32_t id);

    std::vector<TeamPlayer> teams;            // one per friend, in the friends list's order
    std::vector<Player> pkList;               // the local player first, then the mate once present
    FriendsListModel* friendmodel = nullptr;  // the friends screen's model, fetched once
    bool isHomeowner = false;
    std::string roomid;
    std::int32_t mateID = -1;  // the other contender; -1 when there is none

  private:
    FriendsListModel* Friends();
    // A mate who is no friend: the profile being fetched. Kept here so the request's answer
    // finds its record alive; replaced (and its late answer dropped) when the mate changes.
    std::unique_ptr<Player> pendingMate_;
};
