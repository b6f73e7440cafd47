#pragma once
// What the local player is doing; set by the matching, room, battle and settlement screens and
// read to decide which server pushes apply.
#include <cstdint>

enum class PlayerState : std::int32_t {
    idle = 0,           // in the menus; after login and whenever a match or room is left
    randommatch = 1,    // searching a random match
    mathBattle = 2,     // in a battle of a random match
    friendsMatch = 3,   // in a friends' room, waiting
    friendsBattle = 4,  // in a battle started from a friends' room
    Settlement = 5,     // declared; no screen sets it
    Test = 6,           // the developers' test scene only
};

// The value's own name ("mathBattle"); "unknown" for a number outside the list.
const char* PlayerStateName(PlayerState state);
