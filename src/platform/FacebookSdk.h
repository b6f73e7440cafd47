#pragma once
// Our stand-in for the Facebook SDK: the few operations the login, share and invite code use,
// with the SDK's shape (initialise, activate, deferred app link, read-permission login, one
// Graph request, share link, app request). There is no Facebook on this desktop, so by default
// nothing is remembered and a login fails with a reason; the guest login is the path that
// works. Configure (from the [social] settings, or a test) makes it act as a device that
// remembers a user, or whose login succeeds or is cancelled.
//
// Completions run at once, on the calling thread, before the call returns. Main thread only.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class FacebookSdk {
  public:
    enum class Mode {
        None,         // no stored login; a login attempt fails
        Remembered,   // the device remembers `user`; no login needed
        LoginOk,      // no stored login; a login attempt logs `user` in
        LoginCancel,  // no stored login; the player cancels the login
    };
    struct User {
        std::string id;
        std::string name;
        std::string pictureUrl;  // may be empty
    };
    struct LoginResult {
        bool cancelled = false;
        std::string error;  // empty on success
    };
    struct GraphResult {
        std::string rawResult;  // the answer text; may be empty on failure
        std::string error;      // empty on success
    };
    struct AppLinkResult {
        std::string ref;
        std::string targetUrl;
        std::string url;
    };
    struct ShareResult {
        bool cancelled = false;
        std::string error;
        std::string postId;
    };
    struct AppRequestResult {
        bool cancelled = false;
        std::string error;
        std::string rawResult;
    };

    static FacebookSdk& Ins();

    // Parses a [social] mode text ("none", "remembered", "login-ok", "login-cancel").
    static bool ParseMode(const std::string& text, Mode& out);
    // Sets the behaviour and forgets any login and initialisation made so far.
    void Configure(Mode mode, User user = {});

    // Whether a login can work on this device at all (a stand-in set to "none" has no Facebook);
    // screens leave out the choices that cannot.
    bool CanLogIn() const { return mode_ != Mode::None; }

    bool IsInitialized() const;
    void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideEngine);
    void ActivateApp();
    bool IsLoggedIn() const;
    std::string UserId() const;  // empty when nobody is logged in
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> done);
    void LogOut();
    // Only "me?fields=id,name,picture" with GET is known here.
    void API(const std::string& query, const std::string& method,
             std::function<void(const GraphResult&)> done);
    void GetAppLink(std::function<void(const AppLinkResult&)> done);
    void ShareLink(const std::string& url, const std::string& title, const std::string& description,
                   std::function<void(const ShareResult&)> done);
    void AppRequest(const std::string& message, std::function<void(const AppRequestResult&)> done);

    // Read permissions of the last login attempt, for tests.
    std::vector<std::string> LastPermissions() const;
    int ActivationCount() const;

  private:
    FacebookSdk() = default;

    mutable std::mutex mu_;  // guards every field below
    Mode mode_ = Mode::None;
    User user_;
    bool initialized_ = false;
    bool loggedIn_ = false;
    int activations_ = 0;
    std::vector<std::string> lastPermissions_;
};
