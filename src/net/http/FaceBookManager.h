#pragma once
// The Facebook operations the client uses (login, the user's own record, share, invite), over
// the SDK stand-in in src/platform/. Static operations; main thread only.
#include <cstdint>
#include <functional>
#include <string>

struct PictureData {
    std::int32_t height = 0;
    std::string is_silhouette;
    std::string url;
    std::int32_t width = 0;
};

struct Picture {
    PictureData data;
};

// The answer of the Graph request "me?fields=id,name,picture"; only id and name are used.
struct FBUserInfo {
    std::string id;
    std::string name;
    Picture picture;
};

// Missing members keep their defaults; text that is not an object with string id and name
// fails with a reason and leaves `out` untouched.
bool FromJson(const std::string& text, FBUserInfo& out, std::string* error = nullptr);

class FaceBookManager {
  public:
    // The deferred app link the SDK reported after initialisation; logged, not used further.
    static inline std::string appLinkUrl;
    // Settings: the Graph API's base address (portraits are "<base>/<id>/picture?type=large")
    // and the web link Share posts.
    static inline std::string graphApiBase = "https://graph.facebook.com";
    static inline std::string shareLink;

    // Initialises the SDK once, reports the app activation and runs `action`; a failed
    // initialisation logs "Failed to Initialize the Facebook SDK" and stops.
    static void Init(std::function<void()> action);
    // Pauses game time while the SDK covers the game.
    static void OnHideEngine(bool isGameShown);
    // With a logged-in SDK user: the raw Graph answer for "me" goes to `onGotFBMyInfo` (also
    // when the request failed). Without one: `onGetFaild`.
    static void GetMyInfo(std::function<void(const std::string& raw)> onGotFBMyInfo,
                          std::function<void()> onGetFaild);
    // Asks for a login with the read permissions; runs `action` only when someone is then
    // logged in.
    static void LoginResult(std::function<void()> action);
    static void Share();
    static void Invite();
    static void FBGetAPPLinkUrl();
};
