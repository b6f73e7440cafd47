#pragma once
// A player's online state as the game server sees it (the `linkStatus` of a Player). The
// screens tell only OFFLINE apart from the rest.
#include <cstdint>

enum class FriendsStatus : std::int32_t {
    GAMESTANDBY = 1,
    GAMEFIGHT = 2,
    GAMEEND = 3,
    IDLE = 4,
    WAITNEXTQUESTION = 5,
    MATCHPLAYER = 6,
    WAITROBOT = 7,
    OFFLINE = 8,
};
