#pragma once
// The settlement after a battle: first the result panel (won or lost, and for a random battle
// the score change), then, for a random battle only, the detailed settlement with the podium,
// the rows from the fourth place on, gold and score, the buttons, and the one report of the
// battle to the player service. Reads the battle's model (BattleUI) directly.
// Main thread only. Built once at start-up by UISettlementViewController and kept for the whole run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/framework/BaseEuiView.h"

class BattlePlayer;
class UIbattleModel;
class UISettlementView;

// One row from the fourth place on: a copy of the hidden template under trs_Content.
class SettlementItem {
  public:
    explicit SettlementItem(Node* entity);

    // Shows `player`'s place, name, frame, portrait and the score change of its place.
    void UpdateUI(const BattlePlayer& player, std::int32_t roomLevel);

    Node* entity = nullptr;
    Node* parent = nullptr;
    std::int32_t playerId = 0;  // the player this row shows (con)
    Node* txt_level_text = nullptr;
    Node* txt_player_name = nullptr;
    Node* trs_score = nullptr;
    Node* txt_score = nullptr;
    Node* txt_gold_count = nullptr;
    Node* img_player_icon = nullptr;
    Node* btn_itemadd = nullptr;
    Node* img_itemAvater = nullptr;
    Node* img_row_self = nullptr;  // the local player's own row
    std::int32_t level = 0;  // the row's place
    // The row shows the player's battle points (friends' battle) instead of the ranking-score
    // change of the place.
    bool showPoints = false;
    bool isOnline = true;    // not read
};

class UISettlementView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    // Texts this screen shows.
    static constexpr std::int32_t kTextScore = 176;
    static constexpr std::int32_t kTextFriends = 6;
    static constexpr std::int32_t kTextVictory = 403;
    static constexpr std::int32_t kTextDefeat = 404;
    static constexpr std::int32_t kTextBack = 405;
    static constexpr std::int32_t kTextPlayAgain = 406;
    static constexpr std::int32_t kTextContinue = 407;
    static constexpr std::int32_t kTextAdd = 408;

    // The entries of a room level's comma-separated `gold` or `count` list, first place first;
    // a place beyond the list reads 0.
    static std::int32_t Entry(const std::string& list, std::int32_t place);
    // "+15" above zero, "0", "-10".
    static std::string Signed(std::int32_t value);
    // Whether `place` wins: below 5 in a random battle, at most n / 2 in a friends' battle of n.
    static bool IsWin(bool random, std::int32_t place, std::size_t players);
    // The ranking level a ranking score reaches (the last row whose score it meets; 0 below
    // every row) and how far it is towards the next one, 0..1 (1 at the top level).
    struct LevelProgress {
        std::int32_t level = 0;
        float toNext = 0;
    };
    static LevelProgress LevelOf(std::int32_t rankingScore);

    void initUI() override;
    // Opens on the result panel for the battle just ended.
    void open(const ViewParams& args) override;

    // Sorts the battle's players by total (highest first, ties in their order), gives places
    // densely into each rank and sets `sort` to the local player's place (1 when absent).
    void GetPlayerSort();
    // The detailed settlement of a random battle, with its report to the player service.
    void ShowSettle();

    UIbattleModel* Battle() const;
    bool IsRandom() const { return random_; }
    bool IsWon() const { return won_; }

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_settlement_item = nullptr;
    Node* trs_btnPanle = nullptr;
    Node* trs_reset_play = nullptr;
    Node* btn_reset_play = nullptr;
    Node* trs_back = nullptr;
    Node* btn_back = nullptr;
    Node* trs_addfriend = nullptr;
    Node* btn_addfriends = nullptr;
    Node* trs_double = nullptr;
    Node* btn_double = nullptr;
    Node* txt_gold_double = nullptr;
    Node* img_double_icon = nullptr;
    Node* txt_score_str = nullptr;
    Node* txt_score_count = nullptr;
    Node* img_victory = nullptr;
    Node* img_lose = nullptr;
    Node* trs_icons = nullptr;
    Node* img_kemp_icon = nullptr;
    Node* img_kemp_title = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* btn_kemp = nullptr;
    Node* img_kemp_avater = nullptr;
    Node* btn_kemp_add = nullptr;
    Node* txt_kemp_score = nullptr;
    Node* img_runner_up_icon = nullptr;
    Node* img_runner_up_title = nullptr;
    Node* txt_runner_up_name = nullptr;
    Node* btn_runner = nullptr;
    Node* img_runner_avater = nullptr;
    Node* btn_runner_add = nullptr;
    Node* txt_runner_up_score = nullptr;
    Node* img_third_icon = nullptr;
    Node* img_third_title = nullptr;
    Node* txt_third_name = nullptr;
    Node* btn_third = nullptr;
    Node* img_third_avater = nullptr;
    Node* btn_third_add = nullptr;
    Node* txt_third_name_score = nullptr;
    Node* raw_effectImage = nullptr;
    Node* Fireworks = nullptr;
    Node* trs_settle = nullptr;
    Node* trs_result = nullptr;
    Node* txt_result_score_str = nullptr;
    Node* txt_rasult_score_count = nullptr;
    Node* trs_victor = nullptr;
    Node* trs_failure = nullptr;
    Node* btn_result_back = nullptr;
    // Added on top of the named ones: the local player's result in full.
    Node* txt_result_place = nullptr;
    Node* txt_result_points = nullptr;
    Node* txt_result_right = nullptr;
    Node* trs_result_gold = nullptr;
    Node* txt_result_gold = nullptr;
    Node* trs_result_level = nullptr;
    Node* txt_result_level = nullptr;
    Node* sli_result_level = nullptr;

    std::vector<std::unique_ptr<SettlementItem>> items;  // rows, reused across openings
    std::int32_t sort = 1;                               // the local player's place
    std::int32_t currentsort = 0;                        // place counter
    bool reported = false;                               // this battle's report has been sent

  private:
    struct Podium {
        Node* block;
        Node* name;
        Node* portrait;
        Node* frame;
        Node* add;
        Node* score;
    };
    void ShowResult();
    // Podium and rows: every player's place and what it is worth.
    void ShowPlaces();
    bool PlaceShared(std::int32_t place) const;
    void ShowPodium(const Podium& slot, std::size_t position, const std::string& countList);
    void ShowRows(std::int32_t roomLevel);
    void OnResultBack();
    void OnBack();
    void OnResetPlay();
    void OnPodiumAdd(std::size_t position);
    // Leaves for the main menu: menu and top bar, exitRoom, idle.
    void LeaveToMain();
    std::string RankList(bool gold) const;

    bool random_ = false;
    bool won_ = false;
};
