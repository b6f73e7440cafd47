/*
 * Turns a picture string from data into a sprite path on an Image, and picks ranking icons from
 * RankingConfig. SetImage passes web addresses on to WWWEngine; other names must get through
 * IsSafePictureName and Resources::Resolve before the image is touched.
 */
#include "update/LoadUtils.h"

#include "config/RankingConfig.h"
#include "engine/DebugLog.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "update/WWWEngine.h"

bool LoadUtils::IsSafePictureName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
    for (char c : name)
        if (c == '\\' || c == '\0') return false;
    std::size_t start = 0;
    // The bound includes the end so that a trailing slash yields one last empty part: "a/" is
    // refused, while "a/b" gives "a" and "b" and passes.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == ".." || part == "." || part.empty()) return false;
        start = end + 1;
    }
    return true;
}

void LoadUtils::SetImage(const std::string& url, Image* image, std::string_view folder) {
    if (url.empty()) return;
    if (url.rfind("http", 0) == 0) {
        WWWEngine::Ins().SetGameAsyncImagebyUrl(image, url);
        return;
    }
    std::string name = url;
    if (name.find("png") != std::string::npos) name = name.substr(0, name.find('.'));
    if (!IsSafePictureName(name)) {
        DebugLog::LogError("LoadUtils SetImage refused: " + url);
        return;
    }
    const std::string path = std::string(folder) + name;
    if (!Resources::Resolve(path, ResourceKind::Texture)) {
        DebugLog::LogError("LoadUtils SetImage error: " + path);
        return;
    }
    // A null image is skipped only here, so a bad or missing name is logged even then.
    if (image) image->sprite = path;
}

std::string LoadUtils::GetAvatarBox(int score) {
    std::string icon;
    for (const auto& [id, row] : RankingConfig::configDic)
        if (row.score <= score) icon = row.icon;
    return icon;
}
