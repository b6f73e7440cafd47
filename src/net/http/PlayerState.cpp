/*
 * Maps a PlayerState to a string literal, so the returned pointer stays valid for the whole run
 * and must not be freed.
 */
#include "net/http/PlayerState.h"

const char* PlayerStateName(PlayerState state) {
    switch (state) {
        case PlayerState::idle:
            return "idle";
        case PlayerState::randommatch:
            return "randommatch";
        case PlayerState::mathBattle:
            return "mathBattle";
        case PlayerState::friendsMatch:
            return "friendsMatch";
        case PlayerState::friendsBattle:
            return "friendsBattle";
        case PlayerState::Settlement:
            return "Settlement";
        case PlayerState::Test:
            return "Test";
    }
    // Reached when a number cast to PlayerState matches no case.
    return "unknown";
}
