#pragma once
// Packaged resources by path relative to the assets folder, without extension.
// A path from data that would leave its folder ("..", a leading "/", "\\", a drive letter) is
// refused and logged once per path. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Template.h"

enum class ResourceKind : std::uint8_t { Template, Texture, Audio, Video, Gif, Text, Font, Any };

class Resources {
  public:
    // Whether the relative path may be used at all (no escape from its folder).
    static bool IsSafeRelativePath(std::string_view path);
    // Full file path of the resource, trying the kind's extensions
    // (Template: .json; Texture: .png .jpg; Audio: .ogg .wav .mp3; Video: .mp4 .webm;
    // Gif: .gif; Text: .json .txt; Font: .ttf .ttc .otf; Any: all of these and none).
    static std::optional<std::string> Resolve(std::string_view path, ResourceKind kind);
    // Interface template (parsed once and cached); null when missing or unparsable (logged).
    static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    // Whole file text; nullopt when missing.
    static std::optional<std::string> LoadText(std::string_view path);
    // Every resource of that kind directly in the folder: name (no extension) -> full path.
    static std::map<std::string, std::string> LoadAll(std::string_view folder, ResourceKind kind);
    // Drops cached templates (the release of unreferenced resources).
    static void UnloadUnused();
};
