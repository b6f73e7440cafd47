// The start-up login: a remembered Facebook user logs in at once, anyone else chooses guest or
// Facebook on the common prompt; and the start-up hooks that drive it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Settings.h"
#include "config/StrConfig.h"
#include "control/ControlRequests.h"
#include "engine/Node.h"
#include "net/PlayerTestEnv.h"
#include "net/http/FaceBookManager.h"
#include "net/http/LoginStartupHooks.h"
#include "platform/FacebookSdk.h"
#include "support/LogCapture.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewDef.h"

namespace {

// Runs the start-up login against a scripted player service, a configurable Facebook SDK and
// recording views. FackBookInit either logs in at once or opens the common prompt, whose
// parameters hold the actions a test then calls as the buttons would. Answers arrive while the
// test pumps, so the results are checked after a Pump on the login callback or on an uploaded log
// line. The later tests cover sharing, inviting, a refused login and the start-up hooks on the
// same set-up. The SDK mode has to be configured before the call under test, and it is put back to
// None afterwards.
class LoginTest : public PlayerTestBase {
  protected:
    void SetUp() override {
        PlayerTestBase::SetUp();
        ViewManager::Ins().Register(ViewDef::CommonPrompt, &prompt);
        ViewManager::Ins().Register(ViewDef::BackGround, &background);
        FacebookSdk::Ins().Configure(FacebookSdk::Mode::None);
        // The default answer accepts the login as player 42; a test that needs another outcome
        // replaces it.
        service.Answer("/player/login", {Envelope(0, PlayerRecord(42, 1500, 0))});
    }
    void TearDown() override {
        // The SDK object is shared by the whole process, so a remembered user would otherwise log
        // in during a later test.
        FacebookSdk::Ins().Configure(FacebookSdk::Mode::None);
        PlayerTestBase::TearDown();
    }

    // The login prompt's record; fails the test when the prompt is not the login layout.
    const LoginTips* Tips() const {
        if (!prompt.shown || prompt.params.size() != 2) return nullptr;
        // The pointer form of any_cast gives null for another type instead of throwing, so a
        // different prompt layout ends as a null result.
        const auto* type = std::any_cast<TipsType>(&prompt.params[0]);
        if (!type || *type != TipsType::Login) return nullptr;
        return std::any_cast<LoginTips>(&prompt.params[1]);
    }
    // What the prompt's guest button does: close, then the action.
    void ClickGuest() {
        const LoginTips* tips = Tips();
        ASSERT_TRUE(tips && tips->guestAction);
        // Copied before the close, because tips points into the parameters of the prompt and the
        // call should not depend on them afterwards.
        TipsAction guest = tips->guestAction;
        ViewManager::Ins().close(ViewDef::CommonPrompt);
        guest();
    }

    FakeView prompt;
    FakeView background;
};

TEST_F(LoginTest, WithoutAFacebookUserThePromptOffersGuestLogin) {
    // Takes the place of the loading screen, which FackBookInit has to release from APP when it
    // brings up the background.
    Node* loading = Engine::Ins().AddRoot("loading");
    APP::Ins().loadingGO = loading;
    bool loggedIn = false;
    PlayerManager::Ins().FackBookInit([&] { loggedIn = true; });

    EXPECT_EQ(APP::Ins().loadingGO, nullptr);
    EXPECT_TRUE(background.shown);
    const LoginTips* tips = Tips();
    ASSERT_NE(tips, nullptr);
    // No Facebook on this device and no Twitter login in this build: only the guest is offered.
    EXPECT_FALSE(tips->fbAction);
    EXPECT_FALSE(tips->tweetAction);
    EXPECT_TRUE(tips->guestAction);
    // Showing the choice must not log in by itself; the request goes out after the guest button.
    EXPECT_EQ(service.Count("/player/login"), 0u);

    ClickGuest();
    ASSERT_TRUE(Pump([&] { return loggedIn; }));
    EXPECT_EQ(service.Requests("/player/login")[0].body,
              R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"dev-1"})");
    EXPECT_EQ(Me().uid, 42);
    EXPECT_EQ(analytics, std::vector<std::string>{"GuestLogin"});
    EXPECT_TRUE(Uploaded("/log/upload/info Facebook Init success :dev-1"));
    EXPECT_TRUE(Uploaded("/log/upload/info GuestLogin :dev-1"));
}

TEST_F(LoginTest, RememberedFacebookUserLogsInAtOnceWithTheAccount) {
    FacebookSdk::Ins().Configure(FacebookSdk::Mode::Remembered, {"fb77", "Eve", ""});
    bool loggedIn = false;
    PlayerManager::Ins().FackBookInit([&] { loggedIn = true; });
    EXPECT_FALSE(prompt.shown);
    ASSERT_TRUE(Pump([&] { return loggedIn; }));
    // The check right after the start could miss a prompt that opened later and closed again; the
    // count covers that.
    EXPECT_EQ(prompt.opens, 0);
    // The picture address is not taken from the user record but built from graphApiBase and the
    // user id, here ending in /fb77/picture?type=large.
    EXPECT_EQ(service.Requests("/player/login")[0].body,
              R"({"fbId":"fb77","fbName":"Eve","fbIcon":")" + FaceBookManager::graphApiBase +
                  R"(/fb77/picture?type=large","deviceId":"dev-1"})");
    EXPECT_TRUE(Uploaded("/log/upload/info Facebook login success :dev-1"));
    EXPECT_GE(FacebookSdk::Ins().ActivationCount(), 1);
}

TEST_F(LoginTest, ChoosingFacebookLogsInClosesThePromptAndIsRememberedNextTime) {
    FacebookSdk::Ins().Configure(FacebookSdk::Mode::LoginOk, {"fb5", "Fay", ""});
    int logins = 0;
    PlayerManager::Ins().FackBookInit([&] { ++logins; });
    const LoginTips* tips = Tips();
    ASSERT_TRUE(tips && tips->fbAction);
    // Copied for the same reason as in ClickGuest: this action closes the prompt that holds it.
    TipsAction fb = tips->fbAction;
    fb();  // the prompt stays open while the Facebook login runs
    EXPECT_EQ(FacebookSdk::Ins().LastPermissions(),
              (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    // With LoginOk the prompt is already closed when the action returns, before the service has
    // answered.
    EXPECT_FALSE(prompt.shown);
    ASSERT_TRUE(Pump([&] { return logins == 1; }));
    EXPECT_EQ(analytics, std::vector<std::string>{"FacebookLogin"});
    EXPECT_TRUE(Uploaded("/log/upload/info FacebookLogin :dev-1"));
    EXPECT_NE(service.Requests("/player/login")[0].body.find(R"("fbId":"fb5","fbName":"Fay")"),
              std::string::npos);

    // A second start finds the login and skips the choice.
    const int promptOpens = prompt.opens;
    // The SDK is not configured again in between, so the login made through the prompt is what
    // this start finds.
    PlayerManager::Ins().FackBookInit([&] { ++logins; });
    ASSERT_TRUE(Pump([&] { return logins == 2; }));
    EXPECT_EQ(prompt.opens, promptOpens);
}

TEST_F(LoginTest, FailedFacebookLoginKeepsThePromptSoGuestStillWorks) {
    const struct {
        FacebookSdk::Mode mode;
        const char* upload;
    } cases[] = {
        {FacebookSdk::Mode::LoginCancel,
         "/log/upload/error User fb login error:the player cancelled the login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upload);
        // A line uploaded by an earlier case would end the wait below at once.
        uploads.clear();
        // Starts from a closed prompt, so that finding it open after the failure says something
        // about this case.
        ViewManager::Ins().close(ViewDef::CommonPrompt);
        FacebookSdk::Ins().Configure(c.mode, {"fb5", "Fay", ""});
        // The service counts over the whole test, so the case compares with its own starting
        // value.
        const std::size_t loginsBefore = service.Count("/player/login");
        bool loggedIn = false;
        PlayerManager::Ins().FackBookInit([&] { loggedIn = true; });
        const LoginTips* tips = Tips();
        ASSERT_TRUE(tips && tips->fbAction);
        TipsAction fb = tips->fbAction;
        fb();
        ASSERT_TRUE(Pump([&] { return Uploaded(c.upload); }));
        EXPECT_TRUE(prompt.shown);
        // A cancelled Facebook login stops at the SDK; no account request may reach the service
        // before the guest button is used.
        EXPECT_EQ(service.Count("/player/login"), loginsBefore);
        ClickGuest();
        ASSERT_TRUE(Pump([&] { return loggedIn; }));
        // Puts a new record in place, so that the next case does not begin with the player who has
        // just logged in.
        Me() = Player(true);
    }
}

// The floating messages the social network's answers raise.
class FloatingTexts : public EventHandler {
  public:
    // Listens from construction on, so it has to exist before the call whose message it should
    // catch.
    FloatingTexts() { RegisterEvent(EventDef::floating); }
    void HandleEvent(EventDef ev, LogicEvent* le) override {
        EventHandler::HandleEvent(ev, le);
        texts.push_back(le->StrParam0);
    }
    std::vector<std::string> texts;
};

TEST_F(LoginTest, ShareLogsInFirstWhenThePlayerHasNoFacebookAccountAndTellsTheOutcome) {
    StrConfig::configDic.Clear();
    // The text names its id, so a floating message shows which entry was looked up: 451 for
    // success, 454 for a cancel, 450 for an error.
    for (std::int32_t id : {450, 451, 454})
        StrConfig::configDic.Add(id, StrConfigItem{id, "", "text " + std::to_string(id), "", "", id});
    // The SDK mode and the player's own facebookID vary separately. With an id but no SDK user,
    // the share fails without asking for a login; without an id, a login is tried first, and on a
    // device without Facebook that attempt fails before permissions are requested.
    const struct {
        FacebookSdk::Mode mode;
        const char* facebookID;
        const char* want;  // the logged outcome
        bool asksLogin;
        const char* floating;  // what the player is told
    } cases[] = {
        {FacebookSdk::Mode::LoginOk, "", "ShareLink success!", true, "text 451"},
        {FacebookSdk::Mode::Remembered, "fb5", "ShareLink success!", false, "text 451"},
        {FacebookSdk::Mode::LoginCancel, "", "User cancelled login", true, "text 454"},
        {FacebookSdk::Mode::None, "fb5", "ShareLink Error: no logged-in user", false, "text 450"},
        {FacebookSdk::Mode::None, "", "ShareLink Error: no Facebook on this device", false, "text 450"},
    };
    FaceBookManager::shareLink = "https://example.invalid/quiz";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        LogCapture log;
        FloatingTexts floating;
        FacebookSdk::Ins().Configure(c.mode, {"fb5", "Fay", ""});
        // Comes after Configure, so that the SDK is already in the mode of this case.
        FaceBookManager::Init({});
        Me().facebookID = c.facebookID;
        FaceBookManager::Share();
        EXPECT_EQ(log.Count(c.want), 1);
        // A non-empty permission list is the trace of a login request. The second row expects none
        // right after a row that asked, so the list has to be cleared between cases.
        EXPECT_EQ(!FacebookSdk::Ins().LastPermissions().empty(), c.asksLogin);
        // The outcome is in the log as soon as Share returns, but the message travels as an event
        // and needs the pump.
        ASSERT_TRUE(Pump([&] { return !floating.texts.empty(); }));
        EXPECT_EQ(floating.texts, std::vector<std::string>{c.floating});
    }
    // The link and the texts are static and would otherwise stay set for the next test.
    FaceBookManager::shareLink.clear();
    StrConfig::configDic.Clear();
}

TEST_F(LoginTest, InviteTellsThePlayerItCannotWorkHere) {
    StrConfig::configDic.Clear();
    // Entry 452 is the one text loaded, so the message can come from no other id.
    StrConfig::configDic.Add(452, StrConfigItem{452, "", "no invitations", "", "", 452});
    FloatingTexts floating;
    FacebookSdk::Ins().Configure(FacebookSdk::Mode::None);
    FaceBookManager::Init({});
    FaceBookManager::Invite();
    ASSERT_TRUE(Pump([&] { return !floating.texts.empty(); }));
    EXPECT_EQ(floating.texts, std::vector<std::string>{"no invitations"});
    StrConfig::configDic.Clear();
}

TEST_F(LoginTest, ARefusedLoginSaysSoAndOffersTheChoiceAgain) {
    // The answers are used in order: the first login is refused with code -1, the second accepted
    // as player 42.
    service.Answer("/player/login", {Envelope(-1, "", "busy"), Envelope(0, PlayerRecord(42, 1500, 0))});
    FloatingTexts floating;
    bool loggedIn = false;
    PlayerManager::Ins().FackBookInit([&] { loggedIn = true; });
    ClickGuest();
    // Not left on an empty background: told why, and asked again.
    ASSERT_TRUE(Pump([&] { return !floating.texts.empty() && Tips() != nullptr; }));
    EXPECT_FALSE(loggedIn);
    // One opening by FackBookInit and one after the refusal.
    EXPECT_EQ(prompt.opens, 2);
    // The callback given to the first FackBookInit is still waiting, so this second try completes
    // it without another start.
    ClickGuest();
    ASSERT_TRUE(Pump([&] { return loggedIn; }));
    EXPECT_EQ(service.Count("/player/login"), 2u);
}

TEST_F(LoginTest, StartupHooksLogInGiveTheUidAndInquire) {
    Settings settings;
    // A remembered user lets the login hook finish without a prompt that somebody would have to
    // click.
    settings.socialMode = "remembered";
    settings.socialUserId = "fb1";
    settings.socialUserName = "Gus";
    settings.shareLink = "https://example.invalid/quiz";
    StartupServices& s = StartupServices::Ins();
    InstallLoginStartupHooks(s, settings);
    ASSERT_TRUE(s.login && s.playerInquire);
    EXPECT_EQ(FaceBookManager::shareLink, "https://example.invalid/quiz");

    std::string uid;
    // The hook hands the uid over as text, so an empty string can serve as the not-yet-logged-in
    // mark.
    s.login([&](const std::string& id) { uid = id; });
    ASSERT_TRUE(Pump([&] { return !uid.empty(); }));
    EXPECT_EQ(uid, "42");
    EXPECT_EQ(Me().facebookID, "");  // the service's record wins: this account has none

    // The inquiry asks for paths that end in the uid from the login. Empty lists are enough, since
    // the check is on the events and not on their content.
    for (const char* path : {"/player/mission/get/42", "/player/friends/get/42", "/player/prop/get/42"})
        service.Answer(path, {Envelope(0, "[]")});
    service.Answer("/player/rank/scores/42", {Envelope(0, R"({"scoreOrder":0,"scoreRank":[]})")});
    s.playerInquire();
    ASSERT_TRUE(Pump([&] {
        return events.Count(EventDef::UpdateMission) == 1 && events.Count(EventDef::UpdateFriends) == 1 &&
               events.Count(EventDef::UpdateProp) == 1 && events.Count(EventDef::UpdateRank) == 1;
    }));
    // The provider is static and would outlast this test, so an empty one is set at the end.
    ControlRequests::SetPlayerProvider({});
}

}  // namespace
