#pragma once
// The settings popup: the music and sound switches (kept in the stored preferences), the
// volume slider, and sharing through the social network.
// Main thread only. Built once at start-up by UISettingViewController and kept for the whole run.
#include "ui/framework/BaseEuiView.h"

class UISettingView : public BaseEuiView {
  public:
    using BaseEuiView::BaseEuiView;

    void initUI() override;
    // Shows both switches (and the volume) as stored.
    void open(const ViewParams& args) override;
    // Every way of closing plays the click.
    void close(const ViewParams& args) override;

    // Flip the switch shown and store it (MusicSwitch: the effects; SoundSwitch: the music).
    void SwitchMusic();
    void SwitchSound();
    // Stores the volume preference (0..1).
    void OnSoundChange(float value);

    // Named nodes of the template, bound in initUI.
    Node* btn_bg = nullptr;
    Node* trs_bg = nullptr;
    Node* txt_setting_title = nullptr;
    Node* btn_close = nullptr;
    Node* trs_sound = nullptr;
    Node* txt_sound = nullptr;
    Node* sli_Slider_sound = nullptr;
    Node* img_sound_knob = nullptr;  // moved to the volume
    Node* txt_version = nullptr;     // "Version N"
    static constexpr std::int32_t kTextVersion = 526;
    void PlaceKnob(float value);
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

    bool isOpen = false;       // the music switch (MusicSwitch) as shown
    bool isOpenSound = false;  // the sound switch (SoundSwitch) as shown

  private:
    void ShowVolume();
};
