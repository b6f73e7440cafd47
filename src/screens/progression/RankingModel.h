#pragma once
// The ranking screen's data: the ranking shown (the local player's rankList, not a copy) and
// the other players' records fetched for their profiles, kept for the rest of the run.
// Owned by its controller. Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "net/http/Player.h"
#include "ui/framework/BaseModel.h"

class RankingModel : public BaseModel {
  public:
    using BaseModel::BaseModel;

    // The cached record of that player, or null.
    Player* GetPlayer(std::int32_t id) const {
        for (const auto& p : players)
            if (p->Uid() == id) return p.get();
        return nullptr;
    }

    // Fetches that player's record into a new instance; once it has arrived the instance joins
    // `players` and `done` runs with it (main thread). A failed fetch runs nothing.
    void Fetch(std::int32_t id, std::function<void(Player*)> done) {
        pending.push_back(std::make_unique<Player>(false));
        Player* fetching = pending.back().get();
        fetching->InquirePlayerInfoByID(id, [this, fetching, id, done = std::move(done)] {
            auto it = std::find_if(pending.begin(), pending.end(),
                                   [fetching](const auto& p) { return p.get() == fetching; });
            if (it == pending.end()) return;
            std::unique_ptr<Player> arrived = std::move(*it);
            pending.erase(it);
            // Two taps before the first answer: keep the first record, so each player is cached once.
            Player* shown = GetPlayer(id);
            if (!shown) {
                players.push_back(std::move(arrived));
                shown = players.back().get();
            }
            if (done) done(shown);
        });
    }

    const std::optional<RankListReceiveInfo>* ranks = nullptr;
    std::vector<std::unique_ptr<Player>> players;  // only grows; profiles point into it
    std::vector<std::unique_ptr<Player>> pending;  // records being fetched
};
