#pragma once
// The ranking: podium, list from the fourth place on, and the own row.
// Main thread only. Built once at start-up by UIRankingViewController and kept for the whole run.
#include <cstddef>
#include <memory>
#include <vector>

#include "screens/progression/RankingItem.h"
#include "ui/framework/BaseEuiView.h"

class RankingModel;

class UIRankingView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;

    // Own row, podium and list from the model's ranking.
    void UpdateUI();
    // Opens the profile of the player at `index` (0-based) of the ranking; the podium places
    // and the list rows call it.
    void OnOpenInfo(std::size_t index);

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* txt_title = nullptr;
    Node* btn_back = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_settlement_item = nullptr;
    Node* trs_icons = nullptr;
    Node* img_kemp_icon = nullptr;
    Node* img_kemp_title = nullptr;
    Node* txt_kemp_name = nullptr;
    Node* txt_kemp_score = nullptr;
    Node* img_kemp_avater = nullptr;
    Node* img_runner_up_icon = nullptr;
    Node* img_runner_up_title = nullptr;
    Node* txt_runner_up_name = nullptr;
    Node* txt_runner_up_score = nullptr;
    Node* img_up_avater = nullptr;
    Node* img_third_icon = nullptr;
    Node* img_third_title = nullptr;
    Node* txt_third_name = nullptr;
    Node* txt_third_score = nullptr;
    Node* img_third_avater = nullptr;
    Node* trs_self_item = nullptr;
    Node* txt_level_self = nullptr;
    Node* img_player_self = nullptr;
    Node* txt_self_name = nullptr;
    Node* txt_self_score = nullptr;
    Node* img_self_avater = nullptr;

    std::vector<std::unique_ptr<RankingItem>> rankings;  // rows made so far, in creation order
    RankingModel* model = nullptr;                       // set by the controller
};
