/*
 * Runs one dialog that serves text questions, friend requests, logins, rewards, purchases and
 * medals. open reads a type and its record from the parameters; UpdateUI checks that they fit,
 * switches the parts on or off and binds the buttons. Most answers go through CloseThen, which
 * closes the prompt before it runs the caller's action. A friend request also starts a timer that
 * closes it unanswered, and both new content and closing stop that timer.
 */
#include "screens/shell/UiCommonPromptView.h"

#include <vector>

#include <charconv>
#include <cstdint>
#include <optional>

#include "config/StrUtils.h"
#include "engine/DebugLog.h"
#include "screens/shell/ShellTexts.h"
#include "screens/shell/ShellUi.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"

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

    // These labels do not depend on the record, so they are set once here and not in UpdateUI.
    ViewHelpers::SetText(txt_friend_con, StrUtils::GetStr(22));
    ViewHelpers::SetText(txt_login_fb, StrUtils::GetStr(25));
    ViewHelpers::SetText(txt_login_tw, StrUtils::GetStr(26));
    ViewHelpers::SetText(txt_login_guest, StrUtils::GetStr(27));
    ShellUi::SetLabel(FindChild("txt_enter_label"), ShellTexts::kOk);
    ShellUi::SetLabel(FindChild("txt_clean_label"), ShellTexts::kCancel);
    ShellUi::SetLabel(txt_rewards_yes, ShellTexts::kOk);

    // Back and tap-outside close without an answer.
    ViewHelpers::Rebind(btn_back, [this] { onClose(); });
    ViewHelpers::Rebind(btn_bg, [this] { onClose(); });
}

void UiCommonPromptView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    const ViewParams& params = CallerParams(args);
    // Stays empty when the first parameter is missing, of another kind or a number outside 0 to
    // Medal. Medal is the upper bound, so a type placed after it would be refused as a number
    // until the bound moves.
    std::optional<TipsType> type;
    if (const auto* t = ViewParam<TipsType>(params, 0))
        type = *t;
    else if (const auto* i = ViewParam<std::int32_t>(params, 0))
        if (*i >= 0 && *i <= static_cast<std::int32_t>(TipsType::Medal)) type = static_cast<TipsType>(*i);
    // An empty record fits no type, so a missing second parameter is refused by UpdateUI like a
    // wrong one. It is static because record refers to it.
    static const std::any kNone;
    const std::any& record = params.size() > 1 ? params[1] : kNone;
    if (!type || !UpdateUI(*type, record)) {
        DebugLog::LogError("CommonPrompt: parameters are not [TipsType, its record]; prompt not shown");
        onClose();
    }
}

void UiCommonPromptView::close(const ViewParams& args) {
    StopFriendCountdown();
    BaseEuiView::close(args);
    ViewHelpers::ClickSound();
}

std::function<void()> UiCommonPromptView::CloseThen(TipsAction action) {
    // The view lives for the whole run, so `this` stays valid; the action is copied in, since
    // it may open a new prompt that replaces these handlers.
    return [this, action = std::move(action)] {
        // The copy on the stack keeps the action alive while it runs, even if it rebinds the
        // button and so destroys this handler.
        TipsAction run = action;
        // Closing comes first: an action that opens this prompt again would otherwise have its new
        // content closed at once.
        onClose();
        if (run) run();
    };
}

// Rewards, Buy and Medal share the trs_rewards panel. Rewards and Buy show count, name, their own
// button and the back button; Medal shows only its name and picture, and is left by a tap on the
// background.
void UiCommonPromptView::ShowParts(TipsType type) {
    using T = TipsType;
    const bool text = type == T::Text, friends = type == T::Friends, login = type == T::Login;
    const bool paid = type == T::Rewards || type == T::Buy, medal = type == T::Medal;
    ViewHelpers::Show(trs_text_tips, text);
    ViewHelpers::Show(trs_friend_invite, friends);
    ViewHelpers::Show(trs_Login, login);
    ViewHelpers::Show(trs_rewards, paid || medal);
    ViewHelpers::Show(trs_enter, text || friends);
    ViewHelpers::Show(trs_clean, text || friends);
    ViewHelpers::Show(trs_rewards_Btn, paid);
    ViewHelpers::Show(txt_rewards_count, paid);
    ViewHelpers::Show(txt_rewards_name, paid);
    ViewHelpers::Show(btn_back, friends || paid);
    ViewHelpers::Show(txt_medal_name, medal);
    // Login has no back button either, so with the background switched off it can be left only
    // through a login choice or from outside the view.
    ViewHelpers::SetInteractable(btn_bg, !login);
}

bool UiCommonPromptView::UpdateUI(TipsType type, const std::any& record) {
    // Check the record before touching anything, so a bad opening leaves no half layout.
    const bool fits =
        (type == TipsType::Text && std::any_cast<TextTips>(&record)) ||
        (type == TipsType::Friends && std::any_cast<FriendTips>(&record)) ||
        (type == TipsType::Login && std::any_cast<LoginTips>(&record)) ||
        ((type == TipsType::Rewards || type == TipsType::Buy) && std::any_cast<propTips>(&record)) ||
        (type == TipsType::Medal && std::any_cast<MedalTips>(&record));
    // The pointer form of any_cast gives null for another type and does not throw, so a misfit
    // ends here with the old content still in place.
    if (!fits) return false;

    StopFriendCountdown();
    currentType = type;
    ShowParts(type);
    // Handlers of the previous content must not remain on buttons the new layout may show. The
    // login buttons are left out, as the Login case binds all three itself.
    for (Node* b : {btn_enter, btn_clean, btn_rewards}) ViewHelpers::Rebind(b, nullptr);

    switch (type) {
        case TipsType::Text: {
            const auto& r = *std::any_cast<TextTips>(&record);
            ViewHelpers::SetText(txt_title, StrUtils::GetStr(28));
            ViewHelpers::SetText(txt_text_con, r.text);
            ViewHelpers::Rebind(btn_enter, CloseThen(r.entAction));
            ViewHelpers::Rebind(btn_clean, CloseThen(r.cleAction));
            break;
        }
        case TipsType::Friends: {
            const auto& r = *std::any_cast<FriendTips>(&record);
            ViewHelpers::SetText(txt_title, r.title);
            ViewHelpers::SetText(txt_player_name, r.name);
            LoadUtils::SetImage(r.icon, ViewHelpers::ImageOf(btn_player), "Texture/Icon/");
            // Has to be set before the count-down starts, because the timer reads the seconds left
            // back from this text.
            ViewHelpers::SetText(txt_player_time, std::to_string(kFriendSeconds));
            ViewHelpers::Rebind(btn_enter, CloseThen(r.entAction));
            ViewHelpers::Rebind(btn_clean, CloseThen(r.cleAction));
            StartFriendCountdown();
            break;
        }
        case TipsType::Login: {
            const auto& r = *std::any_cast<LoginTips>(&record);
            ViewHelpers::SetText(txt_title, StrUtils::GetStr(38));
            // The Facebook login reports back later; the prompt stays until it succeeds.
            ViewHelpers::Rebind(btn_fb_Login, [action = r.fbAction] {
                // Unlike CloseThen this does not close the prompt, and the local copy keeps the
                // action alive should it replace the content.
                if (TipsAction run = action) run();
            });
            ViewHelpers::Rebind(btn_guest_Login, CloseThen(r.guestAction));
            ViewHelpers::Rebind(btn_tw_Login, CloseThen(r.tweetAction));
            // A choice the caller gave no action is one that cannot work here: not shown.
            ViewHelpers::Show(trs_login_facebook, static_cast<bool>(r.fbAction));
            ViewHelpers::Show(trs_login_tweet, static_cast<bool>(r.tweetAction));
            ViewHelpers::Show(trs_login_guest, static_cast<bool>(r.guestAction));
            // Comes after the rows are shown or hidden, since the stacking counts only active
            // rows.
            StackLoginRows();
            break;
        }
        case TipsType::Rewards:
        case TipsType::Buy: {
            const auto& r = *std::any_cast<propTips>(&record);
            const bool reward = type == TipsType::Rewards;
            // A record with count 50 reads "+50" under title 24 as a reward and "-50" under title
            // 36 as a purchase. The reward takes its name from the text id in the record, the
            // purchase the fixed text 39.
            ViewHelpers::SetText(txt_title, StrUtils::GetStr(reward ? 24 : 36));
            ViewHelpers::SetText(txt_rewards_count, (reward ? "+" : "-") + std::to_string(r.count));
            ViewHelpers::SetText(txt_rewards_name, StrUtils::GetStr(reward ? r.name : 39));
            LoadUtils::SetImage(r.icon, ViewHelpers::ImageOf(img_rewards_icon), "Texture/prop/");
            ViewHelpers::Rebind(btn_rewards, CloseThen(r.entAction));
            break;
        }
        case TipsType::Medal: {
            const auto& r = *std::any_cast<MedalTips>(&record);
            ViewHelpers::SetText(txt_title, StrUtils::GetStr(75));
            ViewHelpers::SetText(txt_medal_name, r.name);
            LoadUtils::SetImage(r.icon, ViewHelpers::ImageOf(img_rewards_icon), "Texture/medal/");
            break;
        }
    }
    return true;
}

// From 5 the text goes to 4, 3, 2 and 1 on the first four ticks, and the fifth closes the prompt.
// A text that is no number leaves left at 0 and closes it on the next tick.
void UiCommonPromptView::StartFriendCountdown() {
    friendTimer_ = TimerManager::Ins().SetTimer(1000, [this] {
        const std::string shown = ViewHelpers::GetText(txt_player_time);
        int left = 0;
        std::from_chars(shown.data(), shown.data() + shown.size(), left);
        if (left - 1 <= 0) {
            StopFriendCountdown();
            // Unanswered: neither accepted nor refused.
            ViewManager::Ins().close(key);
            return;
        }
        ViewHelpers::SetText(txt_player_time, std::to_string(left - 1));
    });
}

// May be called with no count-down running; close, UpdateUI and the destructor rely on that.
void UiCommonPromptView::StopFriendCountdown() {
    if (!friendTimer_) return;
    TimerManager::Ins().KillTimer(friendTimer_->EventID);
    friendTimer_.reset();
}

void UiCommonPromptView::StackLoginRows() {
    std::vector<Node*> rows;
    for (Node* row : {trs_login_facebook, trs_login_tweet, trs_login_guest})
        if (row && row->activeSelf()) rows.push_back(row);
    // The template's three rows are 180 units apart around y = 20.
    constexpr float kCentre = 20, kStep = 180;
    // Three rows give a top of 20 + 180 * 2 / 2 = 200, so they stand at 200, 20 and -160; two
    // stand at 110 and -70, and one at 20. With no row the subtraction wraps round, but top is
    // then not used.
    const float top = kCentre + kStep * static_cast<float>(rows.size() - 1) / 2;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->localPosition.y = top - kStep * static_cast<float>(i);
}
