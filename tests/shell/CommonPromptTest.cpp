// The common prompt: each TipsType's layout, texts and actions, the friend-request count-down.
#include <gtest/gtest.h>

#include "ShellTestEnv.h"
#include "config/StrUtils.h"
#include "screens/shell/UICommonPromptViewController.h"
#include "support/LogCapture.h"
#include "ui/framework/TipsType.h"

namespace {

// Drives the one shared prompt view through ViewManager, as the rest of the shell does. A prompt
// is opened with a type and the record belonging to it, then the tests click its buttons and look
// at what is shown, which action ran and whether the prompt is still open. Opening it again while
// it is open is allowed, and several tests rely on that.
class CommonPromptTest : public ShellScreenTest<UICommonPromptViewController> {
  protected:
    // The record travels under its own type, so it has to be the one the TipsType expects. The
    // function is static so that a prompt's action can call it to open the next prompt.
    template <class Record>
    static void Open(TipsType type, Record record) {
        ViewManager::Ins().open(ViewDef::CommonPrompt, {type, std::move(record)});
    }
    static bool IsOpen() { return ViewManager::Ins().isShow(ViewDef::CommonPrompt); }
};

TEST_F(CommonPromptTest, EachTypeShowsOnlyItsPartsAndItsTitle) {
    const struct {
        TipsType type;
        // Held as std::any so that rows with different record types fit in one table.
        std::any record;
        std::string title;
        // One flag may stand for several parts: enterClean covers both answer buttons, and
        // rewardBtn also covers the reward's count and name.
        bool text, friends, login, rewards, enterClean, rewardBtn, back, medalName, tapOutside;
    } cases[] = {
        {TipsType::Text, TextTips{"q?", {}, {}}, StrUtils::GetStr(28), 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {TipsType::Friends, FriendTips{"Ann", "icon2", "Friend Request", {}, {}}, "Friend Request", 0, 1, 0,
         0, 1, 0, 1, 0, 1},
        {TipsType::Login, LoginTips{}, StrUtils::GetStr(38), 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {TipsType::Rewards, propTips{"p1", 3, 2, {}}, StrUtils::GetStr(24), 0, 0, 0, 1, 0, 1, 1, 0, 1},
        {TipsType::Buy, propTips{"p1", 3, 2, {}}, StrUtils::GetStr(36), 0, 0, 0, 1, 0, 1, 1, 0, 1},
        {TipsType::Medal, MedalTips{"medal1", "Fighter"}, StrUtils::GetStr(75), 0, 0, 0, 1, 0, 0, 0, 1, 1},
    };
    // The prompt is not closed between cases, so each open must also hide what the type before it
    // had shown.
    for (const auto& c : cases) {
        const int t = static_cast<int>(c.type);
        ViewManager::Ins().open(ViewDef::CommonPrompt, {c.type, c.record});
        ASSERT_TRUE(IsOpen()) << t;
        // With an empty expected title, the comparison below would pass on a prompt that shows no
        // title at all.
        EXPECT_FALSE(c.title.empty()) << t;
        EXPECT_EQ(TextOf(v->txt_title), c.title) << t;
        EXPECT_EQ(Shown(v->trs_text_tips), c.text) << t;
        EXPECT_EQ(Shown(v->trs_friend_invite), c.friends) << t;
        EXPECT_EQ(Shown(v->trs_Login), c.login) << t;
        EXPECT_EQ(Shown(v->trs_rewards), c.rewards) << t;
        EXPECT_EQ(Shown(v->btn_enter), c.enterClean) << t;
        EXPECT_EQ(Shown(v->btn_clean), c.enterClean) << t;
        EXPECT_EQ(Shown(v->btn_rewards), c.rewardBtn) << t;
        EXPECT_EQ(Shown(v->txt_rewards_count), c.rewardBtn) << t;
        EXPECT_EQ(Shown(v->txt_rewards_name), c.rewardBtn) << t;
        EXPECT_EQ(Shown(v->btn_back), c.back) << t;
        EXPECT_EQ(Shown(v->txt_medal_name), c.medalName) << t;
        EXPECT_EQ(v->btn_bg->Get<Button>()->interactable, c.tapOutside) << t;
    }
}

TEST_F(CommonPromptTest, TextPromptClosesThenRunsTheChosenActionOnly) {
    for (bool confirm : {true, false}) {
        int entered = 0, cleaned = 0;
        // Starts as true, so it can only turn false if the action ran and found the prompt already
        // closed.
        bool openDuringAction = true;
        Open(TipsType::Text, TextTips{"Leave the room?",
                                      [&] {
                                          ++entered;
                                          openDuringAction = IsOpen();
                                      },
                                      [&] {
                                          ++cleaned;
                                          openDuringAction = IsOpen();
                                      }});
        EXPECT_EQ(TextOf(v->txt_text_con), "Leave the room?");
        // The count runs on over both rounds, so the click sound is checked as one more than
        // before.
        const int clicks = Plays("audiobtn");
        ASSERT_TRUE(Click(confirm ? v->btn_enter : v->btn_clean));
        EXPECT_FALSE(IsOpen());
        EXPECT_FALSE(openDuringAction) << "the prompt closes before the action runs";
        EXPECT_EQ(entered, confirm ? 1 : 0);
        EXPECT_EQ(cleaned, confirm ? 0 : 1);
        EXPECT_EQ(Plays("audiobtn"), clicks + 1);
    }
}

TEST_F(CommonPromptTest, MissingActionsStillClose) {
    // An action may be null, here for the cancel button and below for the reward button. The click
    // must then skip the call and still close the prompt.
    Open(TipsType::Text, TextTips{"No cancel", [] {}, nullptr});
    ASSERT_TRUE(Click(v->btn_clean));
    EXPECT_FALSE(IsOpen());
    Open(TipsType::Rewards, propTips{"p1", 3, 1, nullptr});
    ASSERT_TRUE(Click(v->btn_rewards));
    EXPECT_FALSE(IsOpen());
}

TEST_F(CommonPromptTest, ReopeningReplacesTheHandlers) {
    int first = 0, second = 0;
    Open(TipsType::Text, TextTips{"one", [&] { ++first; }, [&] { ++first; }});
    // Opened over the first prompt without closing it. Had the old listeners stayed, one click
    // would run both actions and first would be 1.
    Open(TipsType::Text, TextTips{"two", [&] { ++second; }, nullptr});
    EXPECT_EQ(TextOf(v->txt_text_con), "two");
    ASSERT_TRUE(Click(v->btn_enter));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(v->btn_enter->Get<Button>()->ListenerCount(), 1u);
}

TEST_F(CommonPromptTest, AnActionMayOpenTheNextPrompt) {
    int later = 0;
    Open(TipsType::Text, TextTips{"first",
                                  [&] {
                                      // This open happens inside the click on the first prompt. It
                                      // survives because the prompt closes before its action runs;
                                      // a close afterwards would take the second prompt away at
                                      // once.
                                      Open(TipsType::Text, TextTips{"second", [&] { ++later; }, nullptr});
                                  },
                                  nullptr});
    ASSERT_TRUE(Click(v->btn_enter));
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(TextOf(v->txt_text_con), "second");
    // The same button now carries the second prompt's action, so this click counts in later and
    // closes for good.
    ASSERT_TRUE(Click(v->btn_enter));
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(IsOpen());
}

TEST_F(CommonPromptTest, RewardBuyAndMedalFillTheirTexts) {
    // The last number is the amount, shown as a gain with a plus for rewards and as a price with a
    // minus for purchases. The string id 3 names the reward, while a purchase shows string 39
    // whatever id it is given.
    Open(TipsType::Rewards, propTips{"p1", 3, 2, {}});
    EXPECT_EQ(TextOf(v->txt_rewards_count), "+2");
    EXPECT_EQ(TextOf(v->txt_rewards_name), StrUtils::GetStr(3));
    EXPECT_EQ(v->img_rewards_icon->Get<Image>()->sprite, "Texture/prop/p1");

    Open(TipsType::Buy, propTips{"p2", 3, 150, {}});
    EXPECT_EQ(TextOf(v->txt_rewards_count), "-150");
    EXPECT_EQ(TextOf(v->txt_rewards_name), StrUtils::GetStr(39));
    EXPECT_EQ(v->img_rewards_icon->Get<Image>()->sprite, "Texture/prop/p2");

    // A medal takes its picture from the medal folder, not the prop folder, though both use the
    // same image.
    Open(TipsType::Medal, MedalTips{"medal2", "Rich"});
    EXPECT_EQ(TextOf(v->txt_medal_name), "Rich");
    EXPECT_EQ(v->img_rewards_icon->Get<Image>()->sprite, "Texture/medal/medal2");
}

TEST_F(CommonPromptTest, TapOutsideClosesEveryPromptButTheLoginChoice) {
    Open(TipsType::Login, LoginTips{});
    // For the login choice the background takes no taps, so the click itself reports false and a
    // choice has to be made.
    EXPECT_FALSE(Click(v->btn_bg));
    EXPECT_TRUE(IsOpen());
    Open(TipsType::Medal, MedalTips{"medal1", "Fighter"});
    EXPECT_TRUE(Click(v->btn_bg));
    EXPECT_FALSE(IsOpen());
}

TEST_F(CommonPromptTest, LoginChoiceKeepsThePromptForFacebookAndClosesForTheOthers) {
    int fb = 0, guest = 0;
    Open(TipsType::Login, LoginTips{[&] { ++fb; }, [&] { ++guest; }, nullptr});
    EXPECT_EQ(TextOf(v->txt_login_fb), StrUtils::GetStr(25));
    EXPECT_EQ(TextOf(v->txt_login_tw), StrUtils::GetStr(26));
    EXPECT_EQ(TextOf(v->txt_login_guest), StrUtils::GetStr(27));
    ASSERT_TRUE(Click(v->btn_fb_Login));
    EXPECT_EQ(fb, 1);
    // The prompt stays up after the Facebook choice, so the player can still pick another login.
    EXPECT_TRUE(IsOpen());
    // No third login in this build: its button is not offered (it would only close the prompt
    // and leave the player on an empty background).
    EXPECT_FALSE(Click(v->btn_tw_Login));
    EXPECT_FALSE(Shown(v->trs_login_tweet));
    EXPECT_TRUE(IsOpen());
    // Nor Facebook where it cannot work.
    Open(TipsType::Login, LoginTips{nullptr, [&] { ++guest; }, nullptr});
    EXPECT_FALSE(Shown(v->trs_login_facebook));
    EXPECT_TRUE(Shown(v->trs_login_guest));
    EXPECT_FLOAT_EQ(v->trs_login_guest->localPosition.y, 20);  // alone, in the middle of the panel
    // Opened over the layout without Facebook: the hidden button has to come back, so each open
    // sets the login buttons anew.
    Open(TipsType::Login, LoginTips{[&] { ++fb; }, [&] { ++guest; }, nullptr});
    EXPECT_TRUE(Shown(v->trs_login_facebook));
    ASSERT_TRUE(Click(v->btn_guest_Login));
    EXPECT_EQ(guest, 1);
    EXPECT_EQ(fb, 1);
    EXPECT_FALSE(IsOpen());
}

TEST_F(CommonPromptTest, UnansweredFriendRequestCountsDownAndClosesWithoutAnAnswer) {
    int accepted = 0, refused = 0;
    Open(TipsType::Friends,
         FriendTips{"Ann", "icon2", "Friend Request", [&] { ++accepted; }, [&] { ++refused; }});
    EXPECT_EQ(TextOf(v->txt_player_name), "Ann");
    EXPECT_EQ(TextOf(v->txt_friend_con), StrUtils::GetStr(22));
    EXPECT_EQ(v->btn_player->Get<Image>()->sprite, "Texture/Icon/icon2");
    // Starts with the text shown before any frame has passed, and the loop adds only changes. Each
    // second therefore appears once, however many frames it lasts.
    std::vector<std::string> shown{TextOf(v->txt_player_time)};
    float t = 0, closedAt = -1;
    // The 8 second limit ends the loop if the prompt never closes. closedAt then stays -1 and the
    // check against 5 seconds fails.
    while (t < 8 && closedAt < 0) {
        Frame(0.05f);
        t += 0.05f;
        if (!IsOpen())
            closedAt = t;
        else if (TextOf(v->txt_player_time) != shown.back())
            shown.push_back(TextOf(v->txt_player_time));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    // The tolerance of 0.35 seconds is seven steps of 0.05.
    EXPECT_NEAR(closedAt, 5.0f, 0.35f);
    // Running out of time is not a refusal: neither action may be called.
    EXPECT_EQ(accepted + refused, 0);
}

TEST_F(CommonPromptTest, AnsweredRequestsCountDownNeverClosesALaterPrompt) {
    int accepted = 0;
    Open(TipsType::Friends, FriendTips{"Ann", "icon2", "Friend Request", [&] { ++accepted; }, nullptr});
    // Lets the count-down run for a while before the answer, so there is a live timer to stop.
    Frames(20);
    ASSERT_TRUE(Click(v->btn_enter));
    EXPECT_EQ(accepted, 1);
    Open(TipsType::Text, TextTips{"Reconnect?", {}, {}});
    Frames(80);  // well past the request's five seconds
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(TextOf(v->txt_text_con), "Reconnect?");
    // All types share one view, so a timer left over from the request would close the text prompt.
    // Answering has to remove it.
    EXPECT_EQ(TimerManager::Ins().GetCount(), 0);
}

TEST_F(CommonPromptTest, ParametersThatDoNotFitAreRefusedAndLogged) {
    LogCapture log;
    // The type and the record disagree here, and the second open has no parameters at all. Each
    // attempt must leave the prompt closed and log one line, hence the count of 2.
    ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Text, MedalTips{"m", "n"}});
    EXPECT_FALSE(IsOpen());
    ViewManager::Ins().open(ViewDef::CommonPrompt, {});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(log.Count("CommonPrompt: parameters"), 2);
}

}  // namespace
