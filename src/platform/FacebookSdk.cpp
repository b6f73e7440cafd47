/*
 * Answers Facebook calls from the mode and user given to Configure, without any network. Configure
 * also resets the session, so Init must follow it before a login can succeed, and API and
 * ShareLink need a logged-in user. Calls that report a result settle it first, holding mu_ only
 * while they use shared state, and then run the callback on the caller's thread before returning.
 */
#include "platform/FacebookSdk.h"

#include <nlohmann/json.hpp>

namespace {
constexpr const char* kNoFacebook = "Facebook login is not available on this device";
}

FacebookSdk& FacebookSdk::Ins() {
    static FacebookSdk* sdk = new FacebookSdk();  // never destroyed: late callers find it alive
    return *sdk;
}

// Matches the exact lower-case words; on anything else it returns false and leaves out as it was.
bool FacebookSdk::ParseMode(const std::string& text, Mode& out) {
    if (text == "none")
        out = Mode::None;
    else if (text == "remembered")
        out = Mode::Remembered;
    else if (text == "login-ok")
        out = Mode::LoginOk;
    else if (text == "login-cancel")
        out = Mode::LoginCancel;
    else
        return false;
    return true;
}

void FacebookSdk::Configure(Mode mode, User user) {
    std::scoped_lock lock(mu_);
    mode_ = mode;
    user_ = std::move(user);
    initialized_ = false;
    // A remembered user with an id counts as logged in at once, even before Init.
    loggedIn_ = mode == Mode::Remembered && !user_.id.empty();
    activations_ = 0;
    lastPermissions_.clear();
}

bool FacebookSdk::IsInitialized() const {
    std::scoped_lock lock(mu_);
    return initialized_;
}

void FacebookSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideEngine) {
    (void)onHideEngine;  // nothing ever covers the game here
    {
        // The inner block releases mu_ before the callback, which may call straight back into the
        // SDK and lock it again.
        std::scoped_lock lock(mu_);
        initialized_ = true;
    }
    if (onInitComplete) onInitComplete();
}

void FacebookSdk::ActivateApp() {
    std::scoped_lock lock(mu_);
    ++activations_;
}

bool FacebookSdk::IsLoggedIn() const {
    std::scoped_lock lock(mu_);
    return loggedIn_;
}

std::string FacebookSdk::UserId() const {
    std::scoped_lock lock(mu_);
    // user_ stays configured while logged out, so the flag decides whether its id is shown.
    return loggedIn_ ? user_.id : std::string();
}

void FacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                           std::function<void(const LoginResult&)> done) {
    LoginResult result;
    {
        std::scoped_lock lock(mu_);
        // Stored before the checks, so LastPermissions also shows what a refused login asked for.
        lastPermissions_ = permissions;
        if (!initialized_) {
            result.error = "the SDK is not initialised";
        } else if (mode_ == Mode::LoginCancel) {
            // A cancel sets both the flag and an error text; a caller that tells them apart must
            // look at cancelled first.
            result.cancelled = true;
            result.error = "the player cancelled the login";
        } else if ((mode_ == Mode::LoginOk || mode_ == Mode::Remembered) && !user_.id.empty()) {
            loggedIn_ = true;
        } else {
            // Covers Mode::None and also a login mode configured with an empty user id.
            result.error = kNoFacebook;
        }
    }
    if (done) done(result);
}

void FacebookSdk::LogOut() {
    std::scoped_lock lock(mu_);
    // mode_ and user_ are kept, so a later login can succeed with the same user.
    loggedIn_ = false;
}

void FacebookSdk::API(const std::string& query, const std::string& method,
                      std::function<void(const GraphResult&)> done) {
    GraphResult result;
    {
        std::scoped_lock lock(mu_);
        if (!loggedIn_) {
            // The query must match character for character; the same fields in another order are
            // refused.
            result.error = "no logged-in user";
        } else if (method != "GET" || query != "me?fields=id,name,picture") {
            result.error = "unsupported Graph request " + method + " " + query;
        } else {
            // is_silhouette is written as a string, not a JSON boolean, so a reader has to expect
            // text.
            nlohmann::json picture = {{"height", 200},
                                      {"is_silhouette", user_.pictureUrl.empty() ? "true" : "false"},
                                      {"url", user_.pictureUrl},
                                      {"width", 200}};
            // The doubled braces make picture an object with the key data; with one pair less it
            // would become a two-element array.
            result.rawResult =
                nlohmann::json{{"id", user_.id}, {"name", user_.name}, {"picture", {{"data", picture}}}}
                    .dump();
        }
    }
    if (done) done(result);
}

void FacebookSdk::GetAppLink(std::function<void(const AppLinkResult&)> done) {
    if (done) done(AppLinkResult{});  // no deferred link without the platform
}

void FacebookSdk::ShareLink(const std::string& url, const std::string& title, const std::string& description,
                            std::function<void(const ShareResult&)> done) {
    (void)title;
    (void)description;
    ShareResult result;
    {
        std::scoped_lock lock(mu_);
        if (!loggedIn_)
            result.error = "no logged-in user";
        else if (url.empty())
            result.error = "no link to share";
    }
    if (done) done(result);
}

void FacebookSdk::AppRequest(const std::string& message, std::function<void(const AppRequestResult&)> done) {
    AppRequestResult result;
    {
        std::scoped_lock lock(mu_);
        // Each branch sets an error, so an app request never succeeds here; the order only decides
        // which reason is given.
        if (!initialized_)
            result.error = "the SDK is not initialised";
        else if (message.empty())
            result.error = "empty message";
        else
            result.error = "app requests are not available on this device";
    }
    if (done) done(result);
}

std::vector<std::string> FacebookSdk::LastPermissions() const {
    std::scoped_lock lock(mu_);
    return lastPermissions_;
}

// Counts ActivateApp calls since the last Configure, including those made before Init.
int FacebookSdk::ActivationCount() const {
    std::scoped_lock lock(mu_);
    return activations_;
}
