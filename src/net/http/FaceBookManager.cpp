/*
 * Wraps the Facebook SDK's asynchronous calls: each operation starts a request and finishes in its
 * completion, where the outcome is logged and, for login, share and invite, shown to the player as
 * a floating message. Initialisation comes first, then login. Sharing starts the login itself when
 * the player has no Facebook id yet, and passes the share on as the action to run afterwards.
 */
#include "net/http/FaceBookManager.h"

#include <nlohmann/json.hpp>

#include "app/APP.h"
#include "app/EventMgrHelper.h"
#include "config/StrUtils.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "net/http/PlayerManager.h"
#include "platform/FacebookSdk.h"

// Decodes into a local record and moves it to `out` at the end, so a failure halfway leaves the
// caller's data alone. The text {"id":"7"} succeeds with id "7" and an empty name, while {"id":7}
// fails because the id is a number.
bool FromJson(const std::string& text, FBUserInfo& out, std::string* error) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the check below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!j.is_object()) return fail("not a JSON object");
    FBUserInfo info;
    // Absent and null both count as fine and keep the default; only a value of another type is
    // refused.
    auto text_of = [&](const nlohmann::json& obj, const char* key, std::string& to) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        to = it->get<std::string>();
        return true;
    };
    auto int_of = [&](const nlohmann::json& obj, const char* key, std::int32_t& to) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_number_integer()) return false;
        to = it->get<std::int32_t>();
        return true;
    };
    if (!text_of(j, "id", info.id)) return fail("id is not a string");
    if (!text_of(j, "name", info.name)) return fail("name is not a string");
    auto pic = j.find("picture");
    if (pic != j.end() && pic->is_object()) {
        auto data = pic->find("data");
        if (data != pic->end() && data->is_object()) {
            // The picture is decoded as far as it is well formed; nothing reads it.
            PictureData pd;
            // The four members are taken together or not at all. A height given as the text "50"
            // leaves the whole picture at its defaults, yet the function still returns true.
            if (text_of(*data, "url", pd.url) && text_of(*data, "is_silhouette", pd.is_silhouette) &&
                int_of(*data, "height", pd.height) && int_of(*data, "width", pd.width))
                info.picture.data = pd;
        }
    }
    out = std::move(info);
    return true;
}

namespace {

// What the social network answered, as a floating message (texts of our own).
constexpr std::int32_t kTextShareUnavailable = 450;
constexpr std::int32_t kTextShared = 451;
constexpr std::int32_t kTextInviteUnavailable = 452;
constexpr std::int32_t kTextInviteSent = 453;
constexpr std::int32_t kTextLoginIncomplete = 454;

void Floating(std::int32_t text) {
    EventMgrHelper::Ins().PushEvent(EventDef::floating, 0, 0, StrUtils::GetStr(text));
}

}  // namespace

void FaceBookManager::Init(std::function<void()> action) {
    FacebookSdk& sdk = FacebookSdk::Ins();
    // Already initialised: the activation is reported again and the action runs at once, without
    // asking for the app link a second time.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        if (action) action();
        return;
    }
    sdk.Init(
        [action = std::move(action)] {
            FacebookSdk& s = FacebookSdk::Ins();
            // The completion also runs after a failed initialisation, so the SDK is asked again
            // before it is used. On failure the action is never called.
            if (!s.IsInitialized()) {
                DebugLog::Log("Failed to Initialize the Facebook SDK");
                return;
            }
            s.ActivateApp();
            FBGetAPPLinkUrl();
            if (action) action();
        },
        &FaceBookManager::OnHideEngine);
}

void FaceBookManager::OnHideEngine(bool isGameShown) {
    // Scale 0 stops game time and 1 restores normal speed, whatever the scale was before.
    Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void FaceBookManager::GetMyInfo(std::function<void(const std::string&)> onGotFBMyInfo,
                                std::function<void()> onGetFaild) {
    FacebookSdk& sdk = FacebookSdk::Ins();
    if (!sdk.IsLoggedIn()) {
        if (onGetFaild) onGetFaild();
        return;
    }
    sdk.API("me?fields=id,name,picture", "GET",
            [onGotFBMyInfo = std::move(onGotFBMyInfo)](const FacebookSdk::GraphResult& result) {
                if (onGotFBMyInfo) onGotFBMyInfo(result.rawResult);
            });
}

void FaceBookManager::LoginResult(std::function<void()> action) {
    FacebookSdk::Ins().LogInWithReadPermissions(
        {"public_profile", "email", "user_friends"},
        [action = std::move(action)](const FacebookSdk::LoginResult& result) {
            FacebookSdk& sdk = FacebookSdk::Ins();
            // The SDK's login state decides, not the result's error text. Cancelling and failing
            // therefore end the same way, with the same message and without the action.
            if (sdk.IsLoggedIn()) {
                DebugLog::Log("LoginResult:" + sdk.UserId());
                if (action) action();
                return;
            }
            APP::SendLog("User fb login error:" + result.error, APP::LogType::Error);
            DebugLog::Log("User cancelled login" + result.error);
            Floating(kTextLoginIncomplete);  // the player sees why nothing happened
        });
}

void FaceBookManager::Share() {
    // Captures nothing, so it can run at once or be handed to LoginResult to run after the login.
    auto share = [] {
        FacebookSdk::Ins().ShareLink(shareLink, "", "", [](const FacebookSdk::ShareResult& r) {
            if (r.cancelled || !r.error.empty()) {
                DebugLog::Log("ShareLink Error: " + r.error);
                // A player who cancelled knows why nothing was posted, so only a real error shows
                // a message.
                if (!r.cancelled) Floating(kTextShareUnavailable);
                return;
            }
            // A missing post id still counts as shared; it only changes what is logged.
            if (r.postId.empty())
                DebugLog::Log("ShareLink success!");
            else
                DebugLog::Log(r.postId);
            Floating(kTextShared);
        });
    };
    if (!PlayerManager::Ins().GetPlayer().facebookID.empty()) {
        share();
        return;
    }
    // Checked before the login, so a device that cannot log in gets the sharing message rather
    // than the one about an incomplete login.
    if (!FacebookSdk::Ins().CanLogIn()) {
        DebugLog::Log("ShareLink Error: no Facebook on this device");
        Floating(kTextShareUnavailable);
        return;
    }
    LoginResult(share);
}

void FaceBookManager::Invite() {
    FacebookSdk::Ins().AppRequest("Come play this great game!", [](const FacebookSdk::AppRequestResult& r) {
        if (r.cancelled || !r.error.empty()) {
            DebugLog::Log("AppRequest Error: " + r.error);
            // As with sharing, cancelling is logged but shows nothing.
            if (!r.cancelled) Floating(kTextInviteUnavailable);
            return;
        }
        DebugLog::Log("AppRequest:" + r.rawResult);
        Floating(kTextInviteSent);
    });
}

void FaceBookManager::FBGetAPPLinkUrl() {
    FacebookSdk::Ins().GetAppLink([](const FacebookSdk::AppLinkResult& link) {
        DebugLog::Log("AppLink ref:" + link.ref + " target:" + link.targetUrl + " url:" + link.url);
        // Set when the SDK answers, so the link stays empty until then.
        appLinkUrl = link.url;
    });
}
