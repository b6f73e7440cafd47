#pragma once
// Where the client keeps what it downloads (under the writable per-application data folder)
// and where its read-only packaged assets are. Folder accessors create the folder when
// missing. Any thread (they only touch the file system).
#include <string>
#include <string_view>

class PathUtils {
  public:
    // Built-in picture folders, relative to the packaged assets (LoadUtils::SetImage).
    static constexpr std::string_view localIconPath = "Texture/Icon/";
    static constexpr std::string_view localAvaterBox = "Texture/IconBox/";
    static constexpr std::string_view localPropIcon = "Texture/prop/";
    static constexpr std::string_view localMedalIcon = "Texture/medal/";
    static constexpr std::string_view localRoom = "Texture/room/";
    static constexpr std::string_view localTopicPath = "Texture/Topic/";

    static constexpr std::string_view platName = "Android";
    static constexpr std::string_view bundleFilePathRoot = "/res/buildRes/";
    static std::string GetPlatformName(bool ios = false) { return ios ? "IOS" : "Android"; }

    // The writable data folder, as an absolute path without a trailing "/".
    static std::string persiPath();
    // The packaged asset folder, absolute, without a trailing "/".
    static std::string dataPath();

    // <data>/WebCache/Json/ (created on every call): downloaded configuration tables.
    static std::string JsonSavePath();
    // JsonSavePath as a file URL.
    static std::string JsonReadPath();
    // <data>/WebCache/ImageCache/ (created): the picture cache.
    static std::string WebImageSavePath();
    // <data>/WebCache/ResCache/ (created): the resource-bundle folder.
    static std::string ABPath();
    // ABPath as a file URL (not created).
    static std::string LoadABPath();

    // "file://" + the absolute path, so "/a/b" gives "file:///a/b" ("%" written as "%25").
    static std::string FileUrl(const std::string& path);
    // Creates the folder and its parents when missing; false when that failed.
    static bool EnsureFolder(const std::string& folder);
    // Writes the file whole: a temporary file next to it, flushed, then renamed over it, so a
    // reader never sees half a file. False (and the old file kept) when anything failed.
    static bool WriteFileAtomic(const std::string& path, std::string_view bytes);
};
