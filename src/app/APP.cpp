/*
 * Drives the frame tick and opens the main screens, reaching views, the store id and the remote
 * log through the StartupServices hooks instead of calling those layers directly. A missing view
 * or quit-prompt hook is reported, while the optional ones are skipped or replaced by an empty
 * value. SendLog decides on the calling thread whether a line is wanted and where it goes, then
 * leaves the sending to the main thread.
 */
#include "app/APP.h"

#include "app/AppViews.h"
#include "app/Clock.h"
#include "app/PostToMain.h"
#include "app/StartupServices.h"
#include "app/TimerManager.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Node.h"

// The match is exact and case-sensitive: "korea" is accepted, "Korea" is not. On an unknown name
// `out` keeps its old value, so a caller that ignores the result, as ClientRunner::Configure does,
// stays with what it had.
bool ParseLanguageType(const std::string& name, LanguageType& out) {
    if (name == "English")
        out = LanguageType::English;
    else if (name == "Chinese")
        out = LanguageType::Chinese;
    else if (name == "Japan")
        out = LanguageType::Japan;
    else if (name == "korea")
        out = LanguageType::korea;
    else
        return false;
    return true;
}

bool ParseHttpServerAddress(const std::string& name, HttpServerAddress& out) {
    if (name == "tesk")
        out = HttpServerAddress::tesk;
    else if (name == "formal")
        out = HttpServerAddress::formal;
    else if (name == "Intranet")
        out = HttpServerAddress::Intranet;
    else
        return false;
    return true;
}

void APP::StartGame() {
    StartupServices& s = StartupServices::Ins();
    // The overlay goes even when the view hooks turn out to be missing. Clearing the pointer keeps
    // a second StartGame from destroying the same node again.
    if (loadingGO) {
        loadingGO->Destroy();
        loadingGO = nullptr;
    }
    // Both hooks are checked before either is used, so the open screens are not closed with no way
    // to open new ones.
    if (!s.closeAll || !s.openView) {
        StartupServices::ReportMissing("StartGame views");
        return;
    }
    s.closeAll();
    s.openView(AppViews::kBackGround, {});
    s.openView(AppViews::kMain, {});
    s.openView(AppViews::kTopInfo, s.topInfoParams ? s.topInfoParams() : std::vector<std::any>{});
}

void APP::ExitGame() {
    Engine::Ins().Quit();
}

void APP::Restart() {
    Engine::Ins().ReloadScene();
}

// An action stays in the list after it has run, so Update calls it on each tick; an empty function
// is accepted here and skipped there.
void APP::ReUpdate(std::function<void()> action) {
    update.push_back(std::move(action));
}

void APP::Update() {
    // By position: an action may add another one, which then runs from this tick on.
    for (std::size_t i = 0; i < update.size(); ++i)
        if (update[i]) update[i]();
    Clock::Ins().Update();
    TimerManager::Ins().Update();
    if (Engine::Ins().BackKeyDown()) {
        StartupServices& s = StartupServices::Ins();
        // An installed backKey hook takes the key over completely. The quit prompt below is only
        // the fallback, and it is not opened while the common prompt is already showing.
        if (s.backKey) {
            s.backKey();
            return;
        }
        const bool promptShowing = s.isShow && s.isShow(AppViews::kCommonPrompt);
        if (!promptShowing) {
            if (s.openQuitPrompt)
                s.openQuitPrompt();
            else
                StartupServices::ReportMissing("openQuitPrompt");
        }
    }
}

void APP::openAPPinMarket() {
    StartupServices& s = StartupServices::Ins();
    // Asked for again on each call, because the hook gives an empty id until the version record
    // has arrived.
    googlePlayID = s.googleId ? s.googleId() : std::string();
    Engine::Ins().OpenURL("market://details?id=" + googlePlayID);
}

void APP::SendLog(const std::string& log, int type) {
    StartupServices& s = StartupServices::Ins();
    if (!s.isLogInfo) return;
    const std::optional<bool> logInfo = s.isLogInfo();
    if (!logInfo) return;  // no version record yet
    std::string path = "/log/upload";
    // Only Log lines depend on the info switch. Type 0 goes to "/log/upload/info", type 1 to
    // "/log/upload/error", and another number keeps the bare "/log/upload".
    if (type == static_cast<int>(LogType::Log)) {
        if (!*logInfo) return;
        path += "/info";
    } else if (type == static_cast<int>(LogType::Error)) {
        path += "/error";
    }
    // The task owns its path and text, since the caller's strings may be gone by the time it runs.
    // The hook is looked up again at that point and the line is dropped if there is none.
    PostToMain([path = std::move(path), log] {
        StartupServices& services = StartupServices::Ins();
        if (services.remoteLog) services.remoteLog(path, log);
    });
}

void APP::SendLog(const std::string& log, LogType type) {
    SendLog(log, static_cast<int>(type));
}

void APP::InstallRemoteSink() {
    DebugLog::SetRemoteSink([](const std::string& text, int type) { SendLog(text, type); });
}
