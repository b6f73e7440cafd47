#pragma once
// The ranked-room list: one entry per room level with fee, required score and top prize.
// Main thread only. Built once at start-up by UIRinkedRoomViewController and kept for the whole run.
#include <memory>
#include <vector>

#include "screens/battle/RankedItem.h"
#include "ui/framework/BaseEuiView.h"

class UIRinkedRoomView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    // Binds the nodes and builds one entry per row of the ranking table.
    void initUI() override;
    void open(const ViewParams& args) override;

    // Lock state of every entry and the player's gold.
    void UpdateUI();
    // Back to the main menu; leaves any room the server may still hold.
    void OnBack();

    // Named nodes of the template, bound in initUI.
    Node* img_bg = nullptr;
    Node* btn_back = nullptr;
    Node* txt_title = nullptr;
    Node* trs_ranked = nullptr;
    Node* img_ranked_bg = nullptr;
    Node* img_gold = nullptr;
    Node* txt_gold_count = nullptr;
    Node* trs_list = nullptr;
    Node* trs_list_bg = nullptr;
    Node* scr_ScrollView_list = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_bronze_item = nullptr;

    std::vector<std::unique_ptr<RankedItem>> rankeds;
};
