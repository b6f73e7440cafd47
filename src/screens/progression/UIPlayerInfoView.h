#pragma once
// The player profile: medals, abilities and adornments of one player.
// Main thread only. Built once at start-up by UIPlayerInfoViewController and kept for the whole run.
#include <memory>
#include <string>
#include <vector>

#include "screens/progression/MedalItem.h"
#include "screens/progression/PowerItem.h"
#include "ui/framework/BaseEuiView.h"

class Player;

class UIPlayerInfoView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    void initData() override;
    // Parameters: [the Player shown (std::shared_ptr<Player> or Player*), int showType]; any
    // other list closes the view again at once.
    void open(const ViewParams& args) override;
    void close(const ViewParams& args) override;

    // Shows tab `state` (0 medals, 1 abilities, 2 adornments) and the player's header.
    void ChangeState(int state);
    // Evaluates every medal and ability for the shown player.
    void UpdateItem();
    // Announces each medal the local player has newly earned, once, in table order.
    void CheckActive();

    // Named nodes of the template, bound in initUI.
    Node* btn_back = nullptr;
    Node* trs_player = nullptr;
    Node* txt_name = nullptr;
    Node* btn_iconbtn = nullptr;
    Node* img_avater = nullptr;
    Node* trs_infopanle = nullptr;
    Node* btn_medal_hei = nullptr;
    Node* txt_medal_hei = nullptr;
    Node* btn_medal_low = nullptr;
    Node* txt_medal_low = nullptr;
    Node* btn_power_hei = nullptr;
    Node* txt_power_hei = nullptr;
    Node* btn_power_low = nullptr;
    Node* txt_power_low = nullptr;
    Node* btn_adornment_hei = nullptr;
    Node* txt_adornment_hei = nullptr;
    Node* btn_adornment_low = nullptr;
    Node* txt_adornment_low = nullptr;
    Node* trs_content = nullptr;
    Node* trs_Scroll_medal = nullptr;
    Node* trs_Viewport_medal = nullptr;
    Node* trs_medal_content = nullptr;
    Node* trs_medal_item = nullptr;
    Node* trs_power_content = nullptr;
    Node* scr_ScrollView = nullptr;
    Node* trs_Viewport = nullptr;
    Node* trs_Content = nullptr;
    Node* trs_power_item1 = nullptr;
    Node* trs_Scroll_decoration = nullptr;
    Node* trs_decoration_content = nullptr;
    Node* trs_decoration_item = nullptr;
    Node* trs_miaoshu = nullptr;
    Node* txt_miaoshu_name = nullptr;
    Node* img_miaoshu_icon = nullptr;
    Node* txt_miaoshu = nullptr;
    Node* btn_bg_back_miaoshu = nullptr;
    Node* btn_miaoshu_back = nullptr;

    std::shared_ptr<Player> player;  // the player shown; null before the first open
    std::vector<std::unique_ptr<MedalItem>> medals;
    std::vector<std::unique_ptr<PowerItem>> powers;
    std::vector<std::unique_ptr<AdornmentItem>> ados;
    int showType = 0;  // where back leads: 0 main menu, otherwise the friends list

  private:
    void ShowPanel(const std::string& name, int description, const std::string& icon, const char* folder);
    void ClosePanel();
};
