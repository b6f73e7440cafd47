/*
 * Compares each room list with the previous one and announces the difference as add and remove
 * events. Robots, told by a non-empty name, are announced at once, while others wait for a profile
 * fetch whose callback checks that the model, the search and the player's place in the room still
 * hold.
 */
#include "screens/battle/UIRandomFindModel.h"

#include <algorithm>
#include <any>

#include "app/EventMgrHelper.h"
#include "config/RankingConfig.h"
#include "net/http/PlayerManager.h"

void UIRandomFindModel::Clear() {
    pkList.clear();
    ids.clear();
    playerCount = 0;
    ++search_;
}

// With ids {1, 2, 3} and a new list {1, 3, 4}, where 1 is the local player, 4 is added, 2 is
// removed and ids becomes {1, 3, 4}. A repeated id is added once but counted twice in playerCount,
// which is set first so that AddPlayer handlers can read the new total.
void UIRandomFindModel::UpdateList(const std::vector<RpcPlayer>& players) {
    playerCount = static_cast<int>(players.size());
    const std::int32_t self = PlayerManager::Ins().GetPlayer().uid;
    std::vector<int> next;
    for (const RpcPlayer& r : players) {
        const bool seen = std::find(ids.begin(), ids.end(), r.Id) != ids.end() ||
                          std::find(next.begin(), next.end(), r.Id) != next.end();
        next.push_back(r.Id);
        if (r.Id == self || seen) continue;
        auto p = std::make_shared<Player>();
        if (r.Name.empty()) {
            // A real player: shown once the profile is known, and only if still in this room.
            const std::uint64_t search = search_;
            const std::int32_t id = r.Id;
            p->InquirePlayerInfoByID(id, [this, alive = std::weak_ptr<int>(alive_), p, search, id] {
                // The alive test comes first because the others read members of a model that may
                // be gone.
                if (alive.expired() || search != search_) return;
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) return;
                Arrived(p);
            });
        } else {
            const RankingConfigItem* row = RankingConfig::Get(roomLevel);
            p->SetRobot(r.Id, r.Name, r.Photo, row ? row->score : 0);
            Arrived(p);
        }
    }
    for (int old : ids)
        if (std::find(next.begin(), next.end(), old) == next.end()) Remove(old);
    ids = std::move(next);
}

void UIRandomFindModel::Arrived(const std::shared_ptr<Player>& p) {
    pkList.push_back(p);
    EventMgrHelper::Ins().PushEventEx(EventDef::AddPlayer, std::any(p), std::any());
}

void UIRandomFindModel::Remove(std::int32_t id) {
    // Erases nothing when the profile had not arrived yet; the event goes out all the same.
    std::erase_if(pkList, [id](const std::shared_ptr<Player>& p) { return p->uid == id; });
    EventMgrHelper::Ins().PushEventEx(EventDef::RemovePlayer, std::any(), std::any(), id);
}
