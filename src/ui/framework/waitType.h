#pragma once
// How the local player entered the friends' waiting room (first parameter of ViewDef::WaitTeam).
#include <cstdint>

enum class waitType : std::int32_t {
    join = 0,   // entered as a guest
    creat = 1,  // created the room
};
