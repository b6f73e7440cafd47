#pragma once
// One entry of the ranked-room list: a room level with its fee, required score and top prize.
// A copy of the entry template, made when the list is built. Main thread only.
#include <cstdint>

#include "config/RankingConfig.h"

class Node;

class RankedItem {
  public:
    // `entity` is the copy (already under its parent) for room level `level`.
    RankedItem(Node* entity, std::int32_t level);

    // Shown; locked (grey, button off) while the local player's score is below the level's.
    void UpdateItem();
    // Pays the fee and starts matching, when the player is idle and can afford it.
    void OnItemClick();

    Node* entity = nullptr;
    std::int32_t id = 0;  // room level
    RankingConfigItem config;
    Node* btn_bronze = nullptr;
    Node* img_gray = nullptr;
    Node* btn_bronze_icon = nullptr;
    Node* txt_bronze_name = nullptr;
    Node* txt_bronze_count = nullptr;
    Node* txt_hight_str = nullptr;
    Node* txt_hight_count = nullptr;
    Node* txt_demand_str = nullptr;
    Node* txt_demand_count = nullptr;
    Node* Img_bg_bg = nullptr;
    Node* txt_lock_reason = nullptr;  // on the lock: the ranking score the room needs

    // Clock time (ms) until which a fee payment is taken to be in flight; -1 when none is.
    // One payment at a time: a second tap before the service answers would pay twice. The
    // service's refusal is not reported back, so the guard lapses after kPaymentWaitMs.
    static inline std::int64_t paymentPendingUntil = -1;
    static constexpr std::int64_t kPaymentWaitMs = 10000;
};
