#pragma once
// The one entry point for pictures whose name or address comes from data: a web address goes
// to WWWEngine (downloaded once, then cached on disk), a name is a built-in picture of the
// given folder. Main thread only.
#include <string>
#include <string_view>

class Image;

class LoadUtils {
  public:
    // Empty `url`: nothing happens. "http..." : WWWEngine. Otherwise the built-in picture
    // `folder` + name ("p3.png" and "p3" are the same picture); a missing one is logged as
    // "LoadUtils SetImage error: " + path and a name that would leave its folder is refused
    // and logged. The image keeps what it showed whenever nothing could be loaded.
    static void SetImage(const std::string& url, Image* image, std::string_view folder);
    // The `icon` of the last ranking row, in table order, whose `score` is at most `score`;
    // empty when none qualifies.
    static std::string GetAvatarBox(int score);
    // Whether a picture name from data stays inside its folder.
    static bool IsSafePictureName(std::string_view name);
};
