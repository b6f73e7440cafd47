/*
 * Lets the player switch music and effects, set the volume, share and read the build number.
 * initUI binds the nodes and attaches the actions; open then refreshes the display from
 * PlayerPrefsManager, which holds the lasting values. Each switch flips its flag, redraws its two
 * images, stores the flag and rereads the volume. Slider moves go the other way, from the control
 * into the store.
 */
#include "screens/shell/UISettingView.h"

#include <algorithm>

#include "app/EventMgrHelper.h"
#include "app/PlayerPrefsManager.h"
#include "config/StrUtils.h"
#include "net/http/FaceBookManager.h"
#include "screens/shell/ShellTexts.h"
#include "screens/shell/ShellUi.h"
#include "ui/framework/ViewHelpers.h"
#include "update/VersionManager.h"

void UISettingView::initUI() {
    BaseEuiView::initUI();
    btn_bg = Need("btn_bg");
    trs_bg = Need("trs_bg");
    txt_setting_title = Need("txt_setting_title");
    btn_close = Need("btn_close");
    trs_sound = Need("trs_sound");
    txt_sound = Need("txt_sound");
    sli_Slider_sound = Need("sli_Slider_sound");
    img_sound_knob = Need("img_sound_knob");
    txt_version = Need("txt_version");
    btn_Toggle_sound = Need("btn_Toggle_sound");
    img_Checkmark_sound = Need("img_Checkmark_sound");
    img_Background_sound = Need("img_Background_sound");
    trs_music = Need("trs_music");
    txt_music = Need("txt_music");
    btn_Toggle_music = Need("btn_Toggle_music");
    img_Checkmark = Need("img_Checkmark");
    img_Background_music = Need("img_Background_music");
    trs_share = Need("trs_share");
    txt_share = Need("txt_share");
    btn_facebook = Need("btn_facebook");
    btn_twitter = Need("btn_twitter");

    ViewHelpers::SetText(txt_setting_title, StrUtils::GetStr(7));
    ViewHelpers::SetText(txt_sound, StrUtils::GetStr(17));
    ViewHelpers::SetText(txt_music, StrUtils::GetStr(18));
    ViewHelpers::SetText(txt_share, StrUtils::GetStr(20));
    // These four labels are set once and not needed again, so they are looked up by name and not
    // kept as members.
    ShellUi::SetLabel(FindChild("img_Checkmark_sound_on"), ShellTexts::kOn);
    ShellUi::SetLabel(FindChild("img_Checkmark_on"), ShellTexts::kOn);
    ShellUi::SetLabel(FindChild("img_Background_sound_off"), ShellTexts::kOff);
    ShellUi::SetLabel(FindChild("img_Background_music_off"), ShellTexts::kOff);

    ViewHelpers::Rebind(btn_close, [this] { onClose(); });
    ViewHelpers::Rebind(btn_bg, [this] { onClose(); });
    // The click follows the change: turning the effects off is silent, turning them on clicks.
    ViewHelpers::Rebind(btn_Toggle_music, [this] {
        SwitchMusic();
        ViewHelpers::ClickSound();
    });
    ViewHelpers::Rebind(btn_Toggle_sound, [this] {
        SwitchSound();
        ViewHelpers::ClickSound();
    });
    ViewHelpers::Rebind(btn_facebook, [] {
        ViewHelpers::ClickSound();
        FaceBookManager::Share();
    });
    // Shares nothing: it raises string 40 as a floating message.
    ViewHelpers::Rebind(btn_twitter, [] {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, StrUtils::GetStr(40));
    });
    // A move by the player stores the value and places the knob directly; ShowVolume is not
    // involved.
    if (Slider* s = sli_Slider_sound ? sli_Slider_sound->Get<Slider>() : nullptr)
        s->onValueChanged = [this](float v) {
            OnSoundChange(v);
            PlaceKnob(v);
        };
}

void UISettingView::PlaceKnob(float value) {
    if (!img_sound_knob || !sli_Slider_sound) return;
    const float half = sli_Slider_sound->size.x / 2;
    // The position runs from -half to half. For a slider 200 wide, 0 gives -100, 0.25 gives -50
    // and 1 gives 100; the clamp stops values outside 0..1 from pushing the knob past the ends.
    img_sound_knob->localPosition.x = -half + 2 * half * std::clamp(value, 0.0f, 1.0f);
}

void UISettingView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    // The build the player runs, for support questions.
    const int build = VersionManager::Ins().version;
    // A build number of 0 or less hides the label and leaves its text alone.
    ViewHelpers::Show(txt_version, build > 0);
    if (build > 0) {
        std::string text = StrUtils::GetStr(kTextVersion);
        // Only the first {0} is replaced, its length being 3: with build 57, "v{0}" becomes "v57".
        // A text without the mark is shown as it is.
        if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(build));
        ViewHelpers::SetText(txt_version, text);
    }
    // Start from the opposite of what is stored and flip once: both show their stored value
    // (and are written back unchanged).
    isOpen = !PlayerPrefsManager::MusicSwitch();
    isOpenSound = !PlayerPrefsManager::SoundSwitch();
    // If music is stored as on, isOpen is false at this point; the flip makes it true, shows
    // img_Checkmark and stores true again.
    SwitchMusic();
    SwitchSound();
    ShowVolume();
}

void UISettingView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    // The sound belongs to closing itself, which is why the btn_close and btn_bg actions play
    // none.
    ViewHelpers::ClickSound();
}

void UISettingView::SwitchMusic() {
    // The flip comes first because the images and the stored switch below must all take the new
    // value.
    isOpen = !isOpen;
    ViewHelpers::Show(img_Background_music, !isOpen);
    ViewHelpers::Show(img_Checkmark, isOpen);
    PlayerPrefsManager::SetMusicSwitch(isOpen);
    // Must follow the store call, since setting the switch can change the volume that is read back
    // here.
    ShowVolume();
}

// Takes the same steps as SwitchMusic for the effects; neither switch touches the other's flag.
void UISettingView::SwitchSound() {
    isOpenSound = !isOpenSound;
    ViewHelpers::Show(img_Background_sound, !isOpenSound);
    ViewHelpers::Show(img_Checkmark_sound, isOpenSound);
    PlayerPrefsManager::SetSoundSwitch(isOpenSound);
    ShowVolume();
}

// Stores the value as given; the clamp in PlaceKnob affects only the drawn position.
void UISettingView::OnSoundChange(float value) {
    PlayerPrefsManager::SetSound(value);
}

void UISettingView::ShowVolume() {
    // A switch turned on puts the volume back to full; the slider follows without writing.
    if (Slider* s = sli_Slider_sound ? sli_Slider_sound->Get<Slider>() : nullptr)
        s->SetValue(PlayerPrefsManager::Sound(), false);
    // The quiet SetValue above does not run the slider's callback, so the knob has to be placed
    // here.
    PlaceKnob(PlayerPrefsManager::Sound());
}
