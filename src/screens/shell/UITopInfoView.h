#pragma once
// The top information bar: portrait, strength with its count-down to the next point, gold.
// Opened with [TopType]: the mode picks which portrait block shows; strength and gold always do.
// Main thread only. Built once at start-up by UITopInfoViewController and kept for the whole run.
#include <memory>

#include "ui/framework/BaseEuiView.h"
#include "ui/framework/TopType.h"

class UITopInfoView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    // Parameters: [TopType]; without one the last mode stays. Opening does not refresh texts.
    void open(const ViewParams& args) override;

    // Applies a display mode (and keeps it for the next full refresh).
    void UpdateUI(TopType type);
    // The full refresh from the local player, then a new strength count-down.
    void UpdateUI();
    // Restarts the count-down from the player's LifecdTime: shown once a second down to 00:00;
    // one second later a point of strength is asked for. At most one count-down runs (the
    // timer TimerID::lifeDown), and it keeps running while the bar is closed.
    void UpdateTime();

    // Named nodes of the template, bound in initUI.
    Node* trs_top = nullptr;
    Node* img_player_icon_up = nullptr;
    Node* txt_player_name = nullptr;
    Node* btn_upicon = nullptr;
    Node* img_up_avatarbox = nullptr;
    Node* trs_wealth = nullptr;
    Node* trs_phy_power = nullptr;
    Node* btn_phy_add = nullptr;
    Node* txt_phy_count = nullptr;
    Node* txt_downtime = nullptr;
    Node* trs_gold = nullptr;
    Node* btn_gold_add = nullptr;
    Node* txt_gold_count = nullptr;
    Node* img_player_icon_middle = nullptr;
    Node* txt_player_name_middle = nullptr;
    Node* img_huangguan = nullptr;
    Node* btn_middleicon = nullptr;
    Node* img_middle_avatarbox = nullptr;

    TopType currentType = TopType::up;

  private:
    void ShowDowntime(int seconds);
    // The count-down outlives nothing but may outlive a view dropped early; it holds this weakly.
    std::shared_ptr<UITopInfoView*> self_;
};
