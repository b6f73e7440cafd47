#pragma once
// The game server's players, robots and friendships from the player service's store, shared
// in-process: only stored players log in, robots are the store's seeded ones, and accepted
// friend requests are stored where the player service serves them.
#include "server/game/GameDirectory.h"

class PlayerStore;

class StoreDirectory : public GameDirectory {
  public:
    // `store` outlives the directory; it may still be unopened here, but must be open before the
    // game server runs.
    explicit StoreDirectory(PlayerStore& store) : store_(store) {}

    bool Authoritative() const override { return true; }
    std::optional<GamePerson> Find(std::int32_t id) override;
    std::vector<GamePerson> Robots() override;
    bool AddFriendship(std::int32_t a, std::int32_t b) override;
    void SetStatus(std::int32_t id, std::int32_t status) override;
    void ResetPlayerStatus(std::int32_t id) override;
    void RecordBattle(std::int32_t playerId, std::int32_t level) override;
    bool Refund(std::int32_t id, std::int32_t coins) override;

  private:
    PlayerStore& store_;
};
