// The settings popup: switches shown from and kept in the preferences, clicks, volume, closing.
#include <gtest/gtest.h>

#include "ShellTestEnv.h"
#include "app/AudioController.h"
#include "app/EventHandler.h"
#include "app/LogicEvent.h"
#include "app/PlayerPrefsManager.h"
#include "config/StrUtils.h"
#include "net/http/FaceBookManager.h"
#include "platform/FacebookSdk.h"
#include "screens/shell/UISettingViewController.h"
#include "support/LogCapture.h"
#include "update/VersionManager.h"

namespace {

// The base fixture builds the controller and its view without calling open, so a test can set the
// preferences first and then call OpenSettings().
class SettingTest : public ShellScreenTest<UISettingViewController> {
  protected:
    static void OpenSettings() { ViewManager::Ins().open(ViewDef::Setting); }
    // Each switch is a pair of images of which exactly one may be visible, so both are checked: a
    // pair with both or neither showing fails. The `music` pair belongs to the click effects and
    // the `sound` pair to the background music, as the two toggle tests show.
    void ExpectShows(bool music, bool sound, const std::string& where) const {
        EXPECT_EQ(Shown(v->img_Checkmark), music) << where;
        EXPECT_EQ(Shown(v->img_Background_music), !music) << where;
        EXPECT_EQ(Shown(v->img_Checkmark_sound), sound) << where;
        EXPECT_EQ(Shown(v->img_Background_sound), !sound) << where;
    }
};

TEST_F(SettingTest, OpeningShowsTheStoredSwitchesAndKeepsThem) {
    EXPECT_EQ(TextOf(v->txt_setting_title), StrUtils::GetStr(7));
    EXPECT_EQ(TextOf(v->txt_sound), StrUtils::GetStr(17));
    EXPECT_EQ(TextOf(v->txt_music), StrUtils::GetStr(18));
    EXPECT_EQ(TextOf(v->txt_share), StrUtils::GetStr(20));
    const struct {
        bool music, sound;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    // All four pairs are tried, since {true, false} and {false, true} expose switches wired to
    // each other's preference.
    for (const auto& c : cases) {
        PlayerPrefsManager::SetMusicSwitch(c.music);
        PlayerPrefsManager::SetSoundSwitch(c.sound);
        // A bool prints as a number here, so music on with sound off is labelled "1/0".
        const std::string where = std::to_string(c.music) + "/" + std::to_string(c.sound);
        for (int i = 0; i < 2; ++i) {  // twice in a row: nothing drifts
            OpenSettings();
            ExpectShows(c.music, c.sound, where);
            EXPECT_EQ(v->isOpen, c.music) << where;
            EXPECT_EQ(v->isOpenSound, c.sound) << where;
            // Reading the preferences back catches an opening that sets the images by toggling,
            // which would store the opposite value.
            EXPECT_EQ(PlayerPrefsManager::MusicSwitch(), c.music) << where;
            EXPECT_EQ(PlayerPrefsManager::SoundSwitch(), c.sound) << where;
            ViewManager::Ins().close(ViewDef::Setting);
        }
    }
}

TEST_F(SettingTest, EffectsSwitchClicksOnlyWhenTurnedOn) {
    PlayerPrefsManager::SetMusicSwitch(true);
    OpenSettings();
    // Counted after the opening, so a sound made by it stays out of the comparison.
    int clicks = Plays("audiobtn");
    ASSERT_TRUE(Click(v->btn_Toggle_music));
    EXPECT_EQ(PlayerPrefs::GetString("musicswitch"), "False");
    // Only the music preference was set above; the sound switch is expected to default to on once
    // set-up has emptied the preferences.
    ExpectShows(false, true, "off");
    EXPECT_EQ(Plays("audiobtn"), clicks) << "turning the effects off is silent";
    ASSERT_TRUE(Click(v->btn_Toggle_music));
    EXPECT_EQ(PlayerPrefs::GetString("musicswitch"), "True");
    ExpectShows(true, true, "on");
    // The count is still the one taken before both clicks, so +1 means the second click alone was
    // heard.
    EXPECT_EQ(Plays("audiobtn"), clicks + 1);
}

TEST_F(SettingTest, MusicSwitchPausesAndRestartsTheBackgroundMusic) {
    AudioController::Ins().PlayBgm();
    AudioSource* bgm = AudioController::Ins().Player(SoundType::BGM);
    ASSERT_NE(bgm, nullptr);
    // Without music already playing, the pause check below would pass whatever the button did.
    ASSERT_TRUE(bgm->isPlaying());
    OpenSettings();
    ASSERT_TRUE(Click(v->btn_Toggle_sound));
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(PlayerPrefs::GetString("SoundSwitch"), "False");
    ASSERT_TRUE(Click(v->btn_Toggle_sound));
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(PlayerPrefs::GetString("SoundSwitch"), "True");
}

TEST_F(SettingTest, SliderSetsTheVolumeAndShowsTheStoredOne) {
    OpenSettings();
    Slider* s = v->sli_Slider_sound->Get<Slider>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->value(), PlayerPrefsManager::Sound());
    s->SetValue(0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("sound"), 0.25f);
    AudioController::Ins().PlayEffect("audiobtn");
    EXPECT_FLOAT_EQ(AudioController::Ins().Player(SoundType::Effect)->volume(), 0.25f);
    // The knob stands at the volume along the track: a quarter of the way from its left end.
    const float half = v->sli_Slider_sound->size.x / 2;
    // The track is centred on 0, so x = -half + 2 * half * volume; at 0.25 and a width of 200 that
    // is -100 + 50 = -50.
    EXPECT_NEAR(v->img_sound_knob->localPosition.x, -half + 0.5f * half, 0.01f);
    ViewManager::Ins().close(ViewDef::Setting);
    OpenSettings();
    EXPECT_NEAR(v->img_sound_knob->localPosition.x, -half + 2 * half * PlayerPrefsManager::Sound(), 0.01f);
}

TEST_F(SettingTest, ShowsTheBuildThePlayerRuns) {
    // The version record is shared by the whole process, so the value found is put back at the
    // end; the checks between are EXPECTs, which do not leave the test early.
    const int before = VersionManager::Ins().version;
    for (const int build : {0, 12}) {
        VersionManager::Ins().version = build;
        OpenSettings();
        EXPECT_EQ(Shown(v->txt_version), build > 0);
        if (build > 0) {
            EXPECT_EQ(TextOf(v->txt_version), "Version 12");
        }
        ViewManager::Ins().close(ViewDef::Setting);
    }
    VersionManager::Ins().version = before;
}

TEST_F(SettingTest, CloseAndTapOutsideCloseWithAClick) {
    // A successful click closes the popup, so each pass opens it again and takes a new click
    // count.
    for (Node* closer : {v->btn_close, v->btn_bg}) {
        OpenSettings();
        const int clicks = Plays("audiobtn");
        ASSERT_TRUE(Click(closer)) << closer->name();
        EXPECT_FALSE(ViewManager::Ins().isShow(ViewDef::Setting)) << closer->name();
        EXPECT_EQ(Plays("audiobtn"), clicks + 1) << closer->name();
    }
}

TEST_F(SettingTest, TwitterRaisesTheComingSoonMessage) {
    std::vector<std::string> floated;
    EventHandler listener;
    listener.Handler = [&](EventDef, LogicEvent* le) { floated.push_back(le->StrParam0); };
    listener.RegisterEvent(EventDef::floating);
    OpenSettings();
    ASSERT_TRUE(Click(v->btn_twitter));
    // Events are dispatched during a frame, so the message reaches the listener only here.
    Frame();
    EXPECT_EQ(floated, (std::vector<std::string>{StrUtils::GetStr(40)}));
}

TEST_F(SettingTest, FacebookClicksAndSharesThroughTheSocialLogin) {
    FacebookSdk::Ins().Configure(FacebookSdk::Mode::LoginOk, {"fb-7", "Ann", ""});
    FaceBookManager::Init({});  // start-up does this before any screen shows
    LogCapture log;
    OpenSettings();
    const int clicks = Plays("audiobtn");
    ASSERT_TRUE(Click(v->btn_facebook));
    EXPECT_EQ(Plays("audiobtn"), clicks + 1);
    EXPECT_FALSE(FacebookSdk::Ins().LastPermissions().empty()) << "a guest is asked to log in first";
    // No frame runs after the click, so the login result has to arrive within it.
    EXPECT_TRUE(log.Has("LoginResult:fb-7"));
    EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::Setting));
    FacebookSdk::Ins().Configure(FacebookSdk::Mode::None);
}

}  // namespace
