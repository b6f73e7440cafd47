#pragma once
// Owns the local player and runs the login at start-up. Main thread only.
#include <functional>
#include <vector>

#include "app/BaseClass.h"
#include "net/http/Player.h"

class PlayerManager : public BaseClass<PlayerManager> {
  public:
    // The local player, made on first use with isSelf true and never replaced.
    Player& GetPlayer();

    // The login sequence: a Facebook login the SDK remembers logs in at once; otherwise the
    // common prompt lets the player choose guest or Facebook. `action` is posted after a
    // successful login, once the record has been filled.
    void FackBookInit(std::function<void()> action);

    Player player{true};         // the local player, the same object GetPlayer() returns
    std::vector<Player> enemys;  // made empty, not used further

  private:
    friend class BaseClass<PlayerManager>;
    PlayerManager() = default;
};
