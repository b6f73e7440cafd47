/*
 * Forwards to the one local player that PlayerManager holds, so callers need not know where it
 * lives. The profile fetch differs: it fills a separate record, and the local player's data stays
 * as it was.
 */
#include "game/GamePlayer.h"

#include <memory>

#include "net/http/PlayerManager.h"

namespace GamePlayer {

std::int32_t Uid() {
    return PlayerManager::Ins().GetPlayer().Uid();
}

PlayerState State() {
    return PlayerManager::Ins().GetPlayer().CurrentState();
}

void FetchProfile(std::int32_t id, std::function<void(const std::string&, const std::string&)> done) {
    // The record lives as long as its request: the completion holds it.
    auto record = std::make_shared<Player>();
    // Name and icon are read when the completion runs, not when the request is sent.
    record->InquirePlayerInfoByID(id,
                                  [record, done = std::move(done)] { done(record->Name(), record->Icon()); });
}

void RefreshFriends() {
    PlayerManager::Ins().GetPlayer().InquireFriends();
}

void SetState(PlayerState state) {
    PlayerManager::Ins().GetPlayer().SetCurrentState(state);
}

void RefreshSelf() {
    PlayerManager::Ins().GetPlayer().InquirePlayerInfo();
}

}  // namespace GamePlayer
