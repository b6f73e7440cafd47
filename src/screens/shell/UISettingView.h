#pragma once
// The settings popup: music and sound switches, sharing.
// Main thread only. Built once at start-up by UISettingViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UISettingView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;

    // Named nodes of the template, bound in initUI.
    Node* btn_bg = nullptr;
    Node* trs_bg = nullptr;
    Node* txt_setting_title = nullptr;
    Node* btn_close = nullptr;
    Node* trs_sound = nullptr;
    Node* txt_sound = nullptr;
    Node* sli_Slider_sound = nullptr;
    Node* btn_Toggle_sound = nullptr;
    Node* img_Checkmark_sound = nullptr;
    Node* img_Background_sound = nullptr;
    Node* trs_music = nullptr;
    Node* txt_music = nullptr;
    Node* btn_Toggle_music = nullptr;
    Node* img_Checkmark = nullptr;
    Node* img_Background_music = nullptr;
    Node* trs_share = nullptr;
    Node* txt_share = nullptr;
    Node* btn_facebook = nullptr;
    Node* btn_twitter = nullptr;
};
