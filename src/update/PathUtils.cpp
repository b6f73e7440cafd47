/*
 * Builds absolute folder paths on top of the engine's data and asset folders and turns paths into
 * file URLs. The download folders are a fixed subfolder joined to the normalized data path and
 * created on the way out, while LoadABPath just composes an address. WriteFileAtomic works on its
 * own: it replaces a file through a uniquely named sibling, so the target's folder has to exist
 * before the call.
 */
#include "update/PathUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/DebugLog.h"
#include "engine/Engine.h"

namespace fs = std::filesystem;

namespace {

// Callers append "/WebCache/..." to the result, so trailing slashes are stripped:
// "/data/app/../files/" becomes "/data/files". A lone "/" stays. Normalizing is purely textual and
// does not resolve symbolic links.
std::string Absolute(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) p = dir;
    std::string s = p.lexically_normal().generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// A folder that cannot be created is logged by EnsureFolder; the path is returned regardless, and
// the later write then fails.
std::string Folder(const std::string& sub) {
    std::string folder = PathUtils::persiPath() + sub;
    PathUtils::EnsureFolder(folder);
    return folder;
}

}  // namespace

std::string PathUtils::persiPath() {
    return Absolute(Engine::Ins().dataDir());
}
std::string PathUtils::dataPath() {
    return Absolute(Engine::Ins().assetsDir());
}

std::string PathUtils::JsonSavePath() {
    return Folder("/WebCache/Json/");
}
std::string PathUtils::JsonReadPath() {
    return FileUrl(JsonSavePath());
}
std::string PathUtils::WebImageSavePath() {
    return Folder("/WebCache/ImageCache/");
}
std::string PathUtils::ABPath() {
    return Folder("/WebCache/ResCache/");
}
std::string PathUtils::LoadABPath() {
    return FileUrl(persiPath() + "/WebCache/ResCache/");
}

std::string PathUtils::FileUrl(const std::string& path) {
    // A "%" in a folder name is written as "%25": the reader decodes percent escapes.
    std::string url = !path.empty() && path.front() == '/' ? "file://" : "file:///";
    for (char c : path) {
        if (c == '%')
            url += "%25";
        else
            url += c;
    }
    return url;
}

bool PathUtils::EnsureFolder(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    // The second look decides, so a folder that another thread created in the meantime counts as
    // success.
    if (ec && !fs::is_directory(folder)) {
        DebugLog::LogError("cannot create folder " + folder + ": " + ec.message());
        return false;
    }
    return true;
}

bool PathUtils::WriteFileAtomic(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    // Process id plus counter keep concurrent writers of the same path from sharing a temporary
    // file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        DebugLog::LogError("cannot write " + tmp);
        return false;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was accepted.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp.c_str());
        DebugLog::LogError("cannot write " + path);
    }
    return ok;
}
