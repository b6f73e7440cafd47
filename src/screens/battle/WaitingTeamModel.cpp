/*
 * Tracks who is in a friends' room and how each invitation stands. InitPlayerList resets
 * everything for a new room; after that, UpdatePKList compares each server list with mateID and
 * keeps, drops or replaces the mate. mateID, pkList, the mate's row and pendingMate_ describe the
 * same person, so they have to change together.
 */
#include "screens/battle/WaitingTeamModel.h"

#include <algorithm>

#include "app/PostToMain.h"
#include "net/http/PlayerManager.h"
#include "rpc/RpcPlayer.h"
#include "screens/progression/FriendsListModel.h"
#include "ui/framework/BaseController.h"

FriendsListModel* WaitingTeamModel::Friends() {
    // A lookup that yields null is not remembered as final; the next call tries again.
    if (!friendmodel && controller)
        friendmodel =
            dynamic_cast<FriendsListModel*>(controller->getControllerModel(ControllerConst::FriendsUI));
    return friendmodel;
}

TeamPlayer* WaitingTeamModel::FindTeam(std::int32_t id) {
    for (TeamPlayer& t : teams)
        if (t.player.Uid() == id) return &t;
    return nullptr;
}

void WaitingTeamModel::InitPlayerList(waitType type, const std::string& id) {
    teams.clear();
    pkList.clear();
    pendingMate_.reset();
    mateID = -1;
    roomid = id;
    Player& self = PlayerManager::Ins().GetPlayer();
    self.SetCurrentState(PlayerState::friendsMatch);
    isHomeowner = type == waitType::creat;
    if (FriendsListModel* fm = Friends())
        for (const auto& p : fm->friends)
            if (p) teams.push_back(TeamPlayer{*p, TeamState::idle});
    pkList.push_back(self);
}

void WaitingTeamModel::RefreshStatuses() {
    FriendsListModel* fm = Friends();
    if (!fm) return;
    // Rows hold their own copies of the friends, so a new status reaches them only through this
    // loop. Matching goes by uid because ApplyStatus may have reordered the friends list since the
    // rows were made.
    for (TeamPlayer& t : teams)
        for (const auto& f : fm->friends)
            if (f && f->Uid() == t.player.Uid()) t.player.SetStatus(f->Status());
}

void WaitingTeamModel::UPdateStates(std::int32_t id, std::int32_t status) {
    TeamPlayer* t = FindTeam(id);
    // An id without a row is ignored, and a status other than 0 or 1 leaves the row as it was.
    if (!t) return;
    if (status == 1)
        t->state = TeamState::agree;
    else if (status == 0)
        t->state = TeamState::Refuse;
}

void WaitingTeamModel::DropMate() {
    std::erase_if(pkList, [this](const Player& p) { return p.Uid() == mateID; });
    if (TeamPlayer* t = FindTeam(mateID)) t->state = TeamState::idle;
    pendingMate_.reset();
    // Cleared last, because the two lookups above still need the old id.
    mateID = -1;
}

void WaitingTeamModel::UpdatePKList(const std::vector<RpcPlayer>* players, std::int32_t masterId,
                                    std::function<void()> completion) {
    if (!players) return;
    const std::int32_t uid = PlayerManager::Ins().GetPlayer().Uid();
    // Set before the early returns below, so ownership follows every non-null list even when the
    // mate stays the same.
    isHomeowner = masterId == uid;
    if (mateID != -1) {
        if (players->size() < 2) {
            DropMate();
            if (completion) completion();
            return;
        }
        const bool stillHere = std::any_of(players->begin(), players->end(),
                                           [this](const RpcPlayer& p) { return p.Id == mateID; });
        // Same mate, same contenders: nothing to add, and completion does not run.
        if (stillHere) return;
        DropMate();
    }
    auto mate =
        std::find_if(players->begin(), players->end(), [uid](const RpcPlayer& p) { return p.Id != uid; });
    if (mate == players->end()) return;
    const std::int32_t id = mate->Id;
    // Recorded before any fetch starts, so a further list naming this mate returns early above
    // instead of requesting the profile again. With uid 7 and a list of 7 and 12, mateID becomes
    // 12.
    mateID = id;
    // A list that arrives again before the mate was forgotten must not add the mate twice.
    std::erase_if(pkList, [id](const Player& p) { return p.Uid() == id && !p.IsSelf(); });
    if (TeamPlayer* t = FindTeam(id)) {
        t->state = TeamState::agree;
        pkList.push_back(t->player);
        if (completion) completion();
        return;
    }
    pendingMate_ = std::make_unique<Player>();
    Player* fetched = pendingMate_.get();
    fetched->InquirePlayerInfoByID(id, [this, fetched, id, completion = std::move(completion)] {
        // The mate may have left, or the room been left, while the profile was on its way.
        if (pendingMate_.get() != fetched || mateID != id) return;
        pkList.push_back(*fetched);
        // Queued through PostToMain here, whereas the friend's path above calls completion
        // directly.
        if (completion) PostToMain(completion);
    });
}
