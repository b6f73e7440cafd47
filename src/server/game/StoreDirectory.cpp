/*
 * Adapts PlayerStore to the game server's directory interface: lookups turn stored players into
 * GamePerson values, and most other calls go straight to the store. Refund takes several store
 * steps and so runs them as one transaction.
 */
#include "server/game/StoreDirectory.h"

#include "server/PlayerStore.h"

namespace {

GamePerson FromStored(const StoredPlayer& p) {
    return GamePerson{p.id, p.name, p.icon, p.robot};
}

}  // namespace

std::optional<GamePerson> StoreDirectory::Find(std::int32_t id) {
    if (auto p = store_.GetPlayer(id)) return FromStored(*p);
    return std::nullopt;
}

std::vector<GamePerson> StoreDirectory::Robots() {
    std::vector<GamePerson> out;
    for (const StoredPlayer& p : store_.Robots()) out.push_back(FromStored(p));
    return out;
}

bool StoreDirectory::AddFriendship(std::int32_t a, std::int32_t b) {
    // Queued: the io thread never waits on a write.
    return store_.QueueFriendship(a, b);
}

bool StoreDirectory::Refund(std::int32_t id, std::int32_t coins) {
    // The whole player is read, changed and saved back; a write slipping in between would be lost
    // under the older copy.
    return store_.InTransaction([&] {
        std::optional<StoredPlayer> p = store_.GetPlayer(id);
        // An unknown id or a robot gets nothing, and the caller learns it from the false.
        if (!p || p->robot) return false;
        p->coins += coins;
        return store_.SavePlayer(*p);
    });
}

void StoreDirectory::SetStatus(std::int32_t id, std::int32_t status) {
    store_.SetStatus(id, status);
}

void StoreDirectory::ResetPlayerStatus(std::int32_t id) {
    store_.ResetPlayerStatus(id);
}

void StoreDirectory::RecordBattle(std::int32_t playerId, std::int32_t level) {
    store_.RecordBattle(playerId, level);
}
