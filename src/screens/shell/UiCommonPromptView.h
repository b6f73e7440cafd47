#pragma once
// The common prompt: one dialog with six layouts chosen by a TipsType.
// Main thread only. Built once at start-up by UICommonPromptViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UiCommonPromptView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* btn_bg = nullptr;
    Node* txt_title = nullptr;
    Node* btn_back = nullptr;
    Node* trs_text_tips = nullptr;
    Node* trs_text_info = nullptr;
    Node* txt_text_con = nullptr;
    Node* trs_friend_invite = nullptr;
    Node* trs_info = nullptr;
    Node* txt_friend_con = nullptr;
    Node* btn_player = nullptr;
    Node* txt_player_name = nullptr;
    Node* txt_player_time = nullptr;
    Node* trs_Login = nullptr;
    Node* trs_login_facebook = nullptr;
    Node* btn_fb_Login = nullptr;
    Node* txt_login_fb = nullptr;
    Node* trs_login_tweet = nullptr;
    Node* btn_tw_Login = nullptr;
    Node* txt_login_tw = nullptr;
    Node* trs_login_guest = nullptr;
    Node* btn_guest_Login = nullptr;
    Node* txt_login_guest = nullptr;
    Node* trs_rewards = nullptr;
    Node* img_rewards_effect = nullptr;
    Node* img_rewards_icon = nullptr;
    Node* trs_rewards_text = nullptr;
    Node* txt_rewards_name = nullptr;
    Node* txt_rewards_count = nullptr;
    Node* txt_medal_name = nullptr;
    Node* trs_btns = nullptr;
    Node* trs_enter = nullptr;
    Node* btn_enter = nullptr;
    Node* trs_clean = nullptr;
    Node* btn_clean = nullptr;
    Node* trs_rewards_Btn = nullptr;
    Node* btn_rewards = nullptr;
    Node* txt_rewards_yes = nullptr;
};
