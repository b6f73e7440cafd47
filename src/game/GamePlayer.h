#pragma once
// The few things the game-server connection needs of the local player and of other players'
// profiles, in one place. The player record lives on the main thread: main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "net/http/PlayerState.h"

namespace GamePlayer {

std::int32_t Uid();
PlayerState State();

// Fetches player `id`'s profile into a record of its own; `done` runs on the main thread with
// the name and portrait, only when the player service answered with code 0.
void FetchProfile(std::int32_t id,
                  std::function<void(const std::string& name, const std::string& icon)> done);

// Refreshes the local player's friends list (no completion).
void RefreshFriends();
// Sets the local player's activity.
void SetState(PlayerState state);
// Fetches the local player's record again (gold, strength) from the player service.
void RefreshSelf();

}  // namespace GamePlayer
