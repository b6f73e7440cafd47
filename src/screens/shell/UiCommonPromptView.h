#pragma once
// The common prompt: one dialog with six layouts chosen by a TipsType.
// Main thread only. Built once at start-up by UICommonPromptViewController and kept for the whole run.
#include <any>

#include "app/TimerManager.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/TipsType.h"

class UiCommonPromptView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;
    ~UiCommonPromptView() override { StopFriendCountdown(); }

    void initUI() override;
    // Parameters: [TipsType, the record of that type]. Opening it while shown replaces the
    // content; parameters that do not fit are logged and the prompt closes again.
    void open(const ViewParams& args) override;
    // Every way of closing plays the click; a friend request's count-down ends with it.
    void close(const ViewParams& args) override;

    // Shows the layout of `type` filled from `record`, which must hold that type's record
    // (TextTips, FriendTips, LoginTips, propTips or MedalTips). False when it does not.
    bool UpdateUI(TipsType type, const std::any& record);

    TipsType currentType = TipsType::Text;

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

    // Seconds a friend request stays up unanswered.
    static constexpr int kFriendSeconds = 5;

  private:
    // Stacks the login choices that are shown in the middle of their panel, one row apart.
    void StackLoginRows();

    void ShowParts(TipsType type);
    void StartFriendCountdown();
    void StopFriendCountdown();
    // A button handler that closes the prompt and then runs `action` (when there is one).
    std::function<void()> CloseThen(TipsAction action);

    // The running friend-request count-down, if any. It belongs to the request shown: a new
    // content or a close ends it, so it never closes a later, unrelated question.
    TimerManager::TimerPtr friendTimer_;
};
