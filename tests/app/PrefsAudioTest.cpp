/*
 * Runs the stored sound preferences and the audio controller against each other, because each
 * changes the other: playing a sound can write preferences, and changing a preference acts at once
 * on the background player. The tests therefore read both the raw stored keys and the state of the
 * players. The setter names are crossed: SetSoundSwitch governs the background music, while
 * SetMusicSwitch governs the effects.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AudioController.h"
#include "app/PlayerPrefsManager.h"
#include "engine/Audio.h"
#include "support/LogCapture.h"

namespace {

using PrefsAudioTest = AppFixture;

// The player is looked up again on every call, so the tests assert that it is not null before they
// use it.
AudioSource* Bgm() {
    return AudioController::Ins().Player(SoundType::BGM);
}
AudioSource* Effect() {
    return AudioController::Ins().Player(SoundType::Effect);
}

TEST_F(PrefsAudioTest, FirstRunSequenceLeavesTheDocumentedState) {
    UseSoundAssets({"new_bg", "audiobtn"});
    AudioController::Ins().PlayBgm();
    EXPECT_EQ(PlayerPrefs::GetString("first"), "False");
    EXPECT_EQ(PlayerPrefs::GetFloat("sound"), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("SoundSwitch"), "True");
    // The effects switch has no key yet; only the first effect below writes it.
    EXPECT_FALSE(PlayerPrefs::HasKey("musicswitch"));
    ASSERT_NE(Bgm(), nullptr);
    EXPECT_TRUE(Bgm()->loop());
    EXPECT_EQ(Bgm()->volume(), 1.0f);
    EXPECT_TRUE(Bgm()->isPlaying());
    EXPECT_NE(Bgm()->clip().find("new_bg"), std::string::npos);

    // A volume other than 1 makes the reset visible: the first effect finds no stored switch,
    // turns effects on, and so overwrites 0.3 with 1.
    PlayerPrefs::SetFloat("sound", 0.3f);
    AudioController::Ins().PlayEffect("audiobtn");
    EXPECT_EQ(PlayerPrefs::GetString("musicswitch"), "True");
    EXPECT_EQ(PlayerPrefs::GetFloat("sound"), 1.0f);  // the first effect switched effects on
    ASSERT_NE(Effect(), nullptr);
    EXPECT_FALSE(Effect()->loop());
    EXPECT_TRUE(Effect()->isPlaying());
}

TEST_F(PrefsAudioTest, SwitchingEffectsOnRestoresFullVolumeOffLeavesIt) {
    PlayerPrefsManager::SetSound(0.2f);
    PlayerPrefsManager::SetMusicSwitch(false);
    // Switching off leaves 0.2 in place; only switching on writes 1.
    EXPECT_EQ(PlayerPrefs::GetFloat("sound"), 0.2f);
    EXPECT_FALSE(PlayerPrefsManager::MusicSwitch());
    PlayerPrefsManager::SetMusicSwitch(true);
    EXPECT_EQ(PlayerPrefs::GetFloat("sound"), 1.0f);
    EXPECT_TRUE(PlayerPrefsManager::MusicSwitch());
}

TEST_F(PrefsAudioTest, MusicOffPausesOnRestartsFromTheBeginningAtFullVolume) {
    UseSoundAssets({"new_bg"});
    AudioController::Ins().PlayBgm();
    ASSERT_NE(Bgm(), nullptr);
    PlayerPrefsManager::SetSound(0.4f);
    EXPECT_EQ(Bgm()->volume(), 0.4f);
    PlayerPrefsManager::SetSoundSwitch(false);
    EXPECT_FALSE(Bgm()->isPlaying());
    EXPECT_EQ(PlayerPrefs::GetString("SoundSwitch"), "False");
    AudioController::Ins().PlayBgm();  // music off: nothing starts
    EXPECT_FALSE(Bgm()->isPlaying());
    // Forgets the calls of the first PlayBgm, whose own start would otherwise satisfy the search
    // below.
    audio.ClearCalls();
    PlayerPrefsManager::SetSoundSwitch(true);
    EXPECT_TRUE(Bgm()->isPlaying());
    EXPECT_EQ(Bgm()->volume(), 1.0f);
    bool playedFromStart = false;
    // rfind with position 0 matches only at the start of the text, so this looks for a recorded
    // call that begins with the word play.
    for (const auto& c : audio.calls()) playedFromStart = playedFromStart || c.rfind("play ", 0) == 0;
    EXPECT_TRUE(playedFromStart);
}

TEST_F(PrefsAudioTest, NewEffectCutsOffThePlayingOne) {
    UseSoundAssets({"victory", "audiobtn"});
    AudioController::Ins().PlayEffect("victory");
    AudioSource* first = Effect();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isPlaying());
    AudioController::Ins().PlayEffect("audiobtn");
    EXPECT_EQ(Effect(), first);  // one player per type
    EXPECT_NE(first->clip().find("audiobtn"), std::string::npos);
    EXPECT_TRUE(first->isPlaying());
    AudioController::Ins().PauseEffect();
    EXPECT_FALSE(first->isPlaying());
}

TEST_F(PrefsAudioTest, MissingSoundIsSilentAndLoggedOncePerPath) {
    LogCapture log;
    AudioController::Ins().PlayEffect("nosuchsound");
    // The second request for the same missing path must stay silent in the log as well, hence the
    // count of 1 below.
    AudioController::Ins().PlayEffect("nosuchsound");
    ASSERT_NE(Effect(), nullptr);
    EXPECT_FALSE(Effect()->isPlaying());
    EXPECT_EQ(log.Count("Audio/system/nosuchsound"), 1);
}

TEST_F(PrefsAudioTest, DeviceIdIsComputedOnceAndKept) {
    const std::string first = PlayerPrefsManager::Device();
    Engine& e = Engine::Ins();
    EXPECT_EQ(first, e.DeviceUniqueIdentifier() + std::to_string(e.GraphicsDeviceId()));
    EXPECT_EQ(PlayerPrefs::GetString("device"), first);
    // Replaces the computed id with a different one, so that the next calls prove the stored value
    // wins over computing it again.
    PlayerPrefs::SetString("device", "stored-id");
    EXPECT_EQ(PlayerPrefsManager::Device(), "stored-id");
    EXPECT_EQ(PlayerPrefsManager::Device(), "stored-id");
}

TEST_F(PrefsAudioTest, SoundKeysCarryThePlayerNamePrefix) {
    PlayerPrefsManager::SetPlayerName("p7_");
    // Asking has a side effect: the first call answers true and stores False under the prefixed
    // key, so the second call answers false.
    EXPECT_TRUE(PlayerPrefsManager::IsFirst());
    EXPECT_FALSE(PlayerPrefsManager::IsFirst());
    EXPECT_EQ(PlayerPrefs::GetString("p7_first"), "False");
    EXPECT_FALSE(PlayerPrefs::HasKey("first"));
    EXPECT_EQ(PlayerPrefsManager::Sound(), 0.0f);  // not first any more: the stored value, absent
    // Being first again makes Sound return the default of 0.5 and store it, where the call before
    // read an absent key as 0.
    PlayerPrefsManager::SetIsFirst(true);
    EXPECT_EQ(PlayerPrefsManager::Sound(), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetFloat("p7_sound"), 0.5f);
}

TEST(PlayerPrefsManagerText, BooleansReadAsCSharpWritesThem) {
    const struct {
        const char* text;
        bool want;
    } cases[] = {{"True", true},   {"true", true}, {" TRUE ", true},
                 {"False", false}, {"1", false},   {"", false}};
    for (const auto& c : cases) EXPECT_EQ(PlayerPrefsManager::ParseBool(c.text), c.want) << c.text;
}

}  // namespace
