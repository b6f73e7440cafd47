#pragma once
// The random-match search: own portrait, rival slots, the full-room count-down.
// Main thread only. Built once at start-up by UIRandomFindViewController and kept for the whole run.
//
// Opened with [int room level].
#include <memory>
#include <vector>

#include "screens/battle/IconItem.h"
#include "ui/framework/BaseEuiView.h"

class Player;
class UIRandomFindModel;

class UIRandomFindView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;

    // Own block shown, rival slots hidden, model cleared, the search timer started.
    void UpdateUI();
    // A rival arrived: a random free slot shows them; a full room starts the count-down.
    void AddPlayer(const std::shared_ptr<Player>& player);
    void RemovePlayer(int id);
    // The search given up (prompt confirm or back button): back to the ranked list.
    void GiveUp();
    // The back button: asks first, saying what leaving costs.
    void OnBackClick();
    // The give-up question with what is lost: the room's entry fee and the strength point.
    std::string GiveUpText(int textId) const;
    // "5 / 8", and the match-found line once the room is full.
    void ShowPlayerCount();
    void InSearchTick();
    void MatchDownTick();
    UIRandomFindModel* Model() const;

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* raw_animation = nullptr;
    Node* img_player_icon = nullptr;
    Node* img_kemp_icon_new = nullptr;
    Node* img_kemp_avater = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* trs_rival_points = nullptr;
    Node* txt_points = nullptr;
    Node* txt_search = nullptr;
    Node* btn_back = nullptr;
    Node* trs_ountdown = nullptr;
    Node* img_progress = nullptr;
    Node* img_ount_bg = nullptr;
    Node* txt_down_time = nullptr;
    // Added on top of the named ones.
    Node* txt_players = nullptr;
    Node* txt_match_found = nullptr;

    // Seconds of searching before the give-up prompt first asks, and before it asks again.
    static constexpr int kFirstAsk = 40;
    static constexpr int kAskAgainAfter = 60;
    static constexpr int kRoomSize = 8;
    int nextAsk = kFirstAsk;  // search second of the next give-up ask

    int Timing = 0;                                // seconds searched
    int pointCount = 1;                            // dot counter; kept across openings
    int timer = 3;                                 // count-down value
    std::vector<std::unique_ptr<IconItem>> items;  // one per rival slot, in child order

  private:
    template <class Fn>
    auto Weak(Fn fn) {
        return [weak = std::weak_ptr<UIRandomFindView*>(self_), fn] {
            if (auto self = weak.lock()) fn(**self);
        };
    }
    std::shared_ptr<UIRandomFindView*> self_;
};
