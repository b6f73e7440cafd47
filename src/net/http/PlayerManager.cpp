#include "net/http/PlayerManager.h"

#include <any>
#include <vector>

#include "app/APP.h"
#include "app/EventMgrHelper.h"
#include "app/PlayerPrefsManager.h"
#include "app/StartupServices.h"
#include "engine/DebugLog.h"
#include "engine/Node.h"
#include "net/http/FaceBookManager.h"
#include "platform/FacebookSdk.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewManager.h"

namespace {

void UploadLog(const std::string& line) {
    APP::SendLog(line, APP::LogType::Log);
}

void Analytics(const char* name) {
    StartupServices& s = StartupServices::Ins();
    if (s.analyticsEvent) s.analyticsEvent(name);
}

constexpr std::int32_t kTextLoginRefused = 463;  // the start-up's own text

void ShowLoginChoice(const std::function<void()>& action, const std::string& device);

// A refused login leaves the player a way on: says so, and offers the choice again (not the
// same request again: a remembered Facebook user would otherwise be refused in a loop).
std::function<void()> OfferLoginAgain(std::function<void()> action) {
    return [action] {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, 0, 0,
                                        StartupServices::Text(kTextLoginRefused, "Login failed."));
        ShowLoginChoice(action, PlayerPrefsManager::Device());
    };
}

// The login prompt (guest, and Facebook where it can work).
void ShowLoginChoice(const std::function<void()>& action, const std::string& device) {
    APP& app = APP::Ins();
    if (app.loadingGO) {
        app.loadingGO->Destroy();
        app.loadingGO = nullptr;
    }
    LoginTips tips;
    tips.guestAction = [action, device] {
        PlayerManager::Ins().GetPlayer().Login(action, OfferLoginAgain(action));
        Analytics("GuestLogin");
        UploadLog("GuestLogin :" + device);
    };
    // Only the choices that can work here: no Facebook on a device without it (the prompt then
    // leaves that button out), and no Twitter login in this build.
    if (FacebookSdk::Ins().CanLogIn())
        tips.fbAction = [action, device] {
            UploadLog("FacebookLogin :" + device);
            Analytics("FacebookLogin");
            FaceBookManager::LoginResult([action] { PlayerManager::Ins().FackBookInit(action); });
        };
    ViewManager& views = ViewManager::Ins();
    views.open(ViewDef::BackGround);
    views.open(ViewDef::CommonPrompt, ViewParams{std::any(TipsType::Login), std::any(tips)});
}

}  // namespace

Player& PlayerManager::GetPlayer() {
    return player;
}

void PlayerManager::FackBookInit(std::function<void()> action) {
    DebugLog::Log("FackBookInit ");
    FaceBookManager::Init([action] {
        const std::string device = PlayerPrefsManager::Device();
        UploadLog("Facebook Init success :" + device);
        FaceBookManager::GetMyInfo(
            // A Facebook user is known: log in with the account.
            [action, device](const std::string& raw) {
                UploadLog("Facebook login success :" + device);
                Player& me = PlayerManager::Ins().GetPlayer();
                if (!raw.empty()) {
                    FBUserInfo info;
                    std::string error;
                    if (FromJson(raw, info, &error))
                        me.UpdateData(info);
                    else
                        DebugLog::LogError("FackBookInit: unreadable Facebook user: " + error);
                }
                ViewManager& views = ViewManager::Ins();
                if (views.isShow(ViewDef::CommonPrompt)) views.close(ViewDef::CommonPrompt);
                me.Login(action, OfferLoginAgain(action));
            },
            // Nobody is logged in: let the player choose.
            [action, device] { ShowLoginChoice(action, device); });
    });
}
