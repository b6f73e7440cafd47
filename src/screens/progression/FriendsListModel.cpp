/*
 * Turns the local player's stored friend list into Player objects and keeps their online states
 * current. Rebuild creates the entries, QueryPlayerStatus sends their uids to the game server, and
 * ApplyStatus merges a report and reorders the list.
 */
#include "screens/progression/FriendsListModel.h"

#include <algorithm>

#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/FriendsStatus.h"
#include "net/http/PlayerManager.h"

namespace {

constexpr auto kOffline = static_cast<std::int32_t>(FriendsStatus::OFFLINE);

}  // namespace

void FriendsListModel::QueryPlayerStatus() const {
    std::vector<std::int32_t> ids;
    ids.reserve(friends.size());
    for (const auto& f : friends) ids.push_back(f->Uid());
    ConnectManager::Ins().Send(PkServerConst::queryPlayerStatus,
                               {PlayerManager::Ins().GetPlayer().Uid(), ToRpcValue(ids)});
}

void FriendsListModel::Rebuild() {
    // New objects replace the old ones; a holder of an old Player keeps it, but later reports no
    // longer reach it.
    friends.clear();
    const auto& list = PlayerManager::Ins().GetPlayer().friendsList;
    if (!list) return;
    for (const PlayerInfoReceiveData& entry : *list) {
        auto p = std::make_shared<Player>(false);
        p->UpdateData(entry);
        // The service's stored state is not the game server's: every friend counts as online
        // until the game server reports otherwise.
        p->SetStatus(0);
        friends.push_back(std::move(p));
    }
}

void FriendsListModel::ApplyStatus(const std::vector<RpcPlayer>& reported) {
    // Reported ids not in the list are ignored, and friends missing from the report keep their
    // state.
    for (const RpcPlayer& r : reported)
        for (const auto& f : friends)
            if (f->Uid() == r.Id) f->SetStatus(r.Status);
    // Order within each group is kept: A offline, B, C offline, D becomes B, D, A, C.
    std::stable_partition(friends.begin(), friends.end(),
                          [](const auto& f) { return f->Status() != kOffline; });
}
