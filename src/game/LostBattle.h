#pragma once
// A battle the game server no longer knows (it restarted under the player): after a
// reconnection in the middle of a battle the client asks for the question at hand, a server
// that runs no battle for the player answers errorCode 2, and the client then says so ("The game
// server restarted ...", text 600), goes back to the main menu and refreshes the player, whose
// entry fee the server has given back. Main thread only.
#include "net/http/PlayerState.h"

namespace LostBattle {

// errorCode's code for "no battle of yours here".
constexpr std::int32_t kErrorNoBattle = 2;

bool InBattle(PlayerState state);
// Sent right after a login announced the player again: asks the server about the battle the
// player is in, if any ("roomServer.getQuestionByIndex" with index 0: a running battle repeats
// nothing for it, a server without the battle answers errorCode 2).
void AskAfterReconnect();
// The server said it runs no battle for the player: when the player is still in one, leaves it.
void Leave();

}  // namespace LostBattle
