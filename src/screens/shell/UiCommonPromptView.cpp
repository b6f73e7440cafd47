#include "screens/shell/UiCommonPromptView.h"

void UiCommonPromptView::initUI() {
    BaseEuiView::initUI();
    btn_bg = Need("btn_bg");
    txt_title = Need("txt_title");
    btn_back = Need("btn_back");
    trs_text_tips = Need("trs_text_tips");
    trs_text_info = Need("trs_text_info");
    txt_text_con = Need("txt_text_con");
    trs_friend_invite = Need("trs_friend_invite");
    trs_info = Need("trs_info");
    txt_friend_con = Need("txt_friend_con");
    btn_player = Need("btn_player");
    txt_player_name = Need("txt_player_name");
    txt_player_time = Need("txt_player_time");
    trs_Login = Need("trs_Login");
    trs_login_facebook = Need("trs_login_facebook");
    btn_fb_Login = Need("btn_fb_Login");
    txt_login_fb = Need("txt_login_fb");
    trs_login_tweet = Need("trs_login_tweet");
    btn_tw_Login = Need("btn_tw_Login");
    txt_login_tw = Need("txt_login_tw");
    trs_login_guest = Need("trs_login_guest");
    btn_guest_Login = Need("btn_guest_Login");
    txt_login_guest = Need("txt_login_guest");
    trs_rewards = Need("trs_rewards");
    img_rewards_effect = Need("img_rewards_effect");
    img_rewards_icon = Need("img_rewards_icon");
    trs_rewards_text = Need("trs_rewards_text");
    txt_rewards_name = Need("txt_rewards_name");
    txt_rewards_count = Need("txt_rewards_count");
    txt_medal_name = Need("txt_medal_name");
    trs_btns = Need("trs_btns");
    trs_enter = Need("trs_enter");
    btn_enter = Need("btn_enter");
    trs_clean = Need("trs_clean");
    btn_clean = Need("btn_clean");
    trs_rewards_Btn = Need("trs_rewards_Btn");
    btn_rewards = Need("btn_rewards");
    txt_rewards_yes = Need("txt_rewards_yes");
}
