#pragma once
// Who the game server plays with: the players it may log in, the robots that fill rooms and
// accept invitations, and where new friendships go. Called on the game server's io thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ServerStore;

struct GamePerson {
    std::int32_t id = 0;
    std::string name;
    std::string photo;  // portrait name ("robot2") or address
    bool robot = false;
};

class GameDirectory {
  public:
    virtual ~GameDirectory() = default;
    // Whether Find knows every player: then a login of an unknown id is refused.
    virtual bool Authoritative() const = 0;
    virtual std::optional<GamePerson> Find(std::int32_t id) = 0;
    virtual std::vector<GamePerson> Robots() = 0;
    // Records that a and b are friends now; false when that cannot be stored.
    virtual bool AddFriendship(std::int32_t a, std::int32_t b) = 0;
    // The server's view of a player's online state (a FriendsStatus value).
    virtual void SetStatus(std::int32_t id, std::int32_t status) = 0;
    // The player's session timed out: the stored state goes back to offline.
    virtual void ResetPlayerStatus(std::int32_t id) { SetStatus(id, 8); }
    // A ranked battle of room level `level` ended with the player in it; the player service
    // accepts one battle report for it.
    virtual void RecordBattle(std::int32_t /*playerId*/, std::int32_t /*level*/) {}
    // Gives `coins` gold back to a player (an entry fee for a battle that never ended); false
    // when it could not be stored. Without a store of players there is nothing to give back.
    virtual bool Refund(std::int32_t /*id*/, std::int32_t /*coins*/) { return false; }
};

// A small fixed set of robots and no player records: any positive id may log in, friendships
// are not kept. For a game server running without the player service's store.
std::unique_ptr<GameDirectory> BuiltInDirectory();
