#pragma once
// Fills the start-up hooks that reach the local player: login and the first inquiry of the
// player's data, and the control channel's view of the player. For the composition root, which
// calls it once before the start scene runs. Main thread only.
#include <string>

class Player;
struct Settings;
struct StartupServices;

void InstallLoginStartupHooks(StartupServices& services, const Settings& settings);

// The control channel's {"cmd":"player"} answer: every field of `player`, currentState by name,
// the item counts as "props" {"<item id>": count} and the sizes of the lists (null while a list
// has not arrived). A JSON object text.
std::string PlayerControlJson(const Player& player);
