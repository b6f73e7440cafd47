/*
 * Turns paths relative to the assets folder into files and loads their contents. Lookups check the
 * path first, then try the extensions of the requested kind in a fixed order of preference.
 * LoadTemplate adds a cache keyed by the path as given, in which a null entry remembers a failure.
 * The cache's mutex is held only around access to its containers, not during file work, parsing or
 * logging.
 */
#include "engine/Resources.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"

namespace fs = std::filesystem;

namespace {

struct Cache {
    std::mutex lock;  // guards the two fields below (logging may come from any thread)
    std::set<std::string> refusedLogged;
    // Parsed templates, and null for paths already reported as missing or bad.
    std::map<std::string, std::shared_ptr<const Template>> templates;
};

Cache& C() {
    static Cache* c = new Cache();
    return *c;
}

// The order is a priority: Resolve takes the first extension that exists and LoadAll ranks
// duplicates by it, so logo.png wins over logo.jpg.
const std::vector<std::string>& Extensions(ResourceKind kind) {
    static const std::vector<std::string> kTemplate{".json"};
    static const std::vector<std::string> kTexture{".png", ".jpg"};
    static const std::vector<std::string> kAudio{".ogg", ".wav", ".mp3"};
    static const std::vector<std::string> kVideo{".mp4", ".webm"};
    static const std::vector<std::string> kGif{".gif"};
    static const std::vector<std::string> kText{".json", ".txt"};
    static const std::vector<std::string> kFont{".ttf", ".ttc", ".otf"};
    static const std::vector<std::string> kAny{".json", ".png", ".jpg", ".ogg", ".wav", ".mp3", ".mp4",
                                               ".webm", ".gif", ".txt", ".ttf", ".ttc", ".otf"};
    switch (kind) {
        case ResourceKind::Template:
            return kTemplate;
        case ResourceKind::Texture:
            return kTexture;
        case ResourceKind::Audio:
            return kAudio;
        case ResourceKind::Video:
            return kVideo;
        case ResourceKind::Gif:
            return kGif;
        case ResourceKind::Text:
            return kText;
        case ResourceKind::Font:
            return kFont;
        case ResourceKind::Any:
            break;
    }
    return kAny;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The error_code overload turns a missing or inaccessible file into false instead of an exception.
bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Refuses and reports (once per path) a path that would leave the assets folder.
bool CheckPath(std::string_view path) {
    if (Resources::IsSafeRelativePath(path)) return true;
    Cache& c = C();
    bool first;
    {
        std::scoped_lock lock(c.lock);
        // emplace reports true only when the path was not in the set yet, which limits the log to
        // one entry per path.
        first = c.refusedLogged.emplace(path).second;
    }
    if (first)
        DebugLog::LogError("Resources: refused path \"" + std::string(path) +
                           "\": it leaves the assets folder");
    return false;
}

}  // namespace

bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/') return false;  // absolute
    for (char ch : path) {
        if (ch == '\\' || ch == ':' || ch == '\0') return false;  // Windows separators, drives, URLs
    }
    std::size_t start = 0;
    // Compares whole segments: "ui/../x" yields "ui", then "..", and is refused, while "a..b"
    // passes. The <= lets a trailing slash produce one last empty segment, which is accepted.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> Resources::Resolve(std::string_view path, ResourceKind kind) {
    if (!CheckPath(path)) return std::nullopt;
    fs::path base = fs::path(Engine::Ins().assetsDir()) / std::string(path);
    const auto& exts = Extensions(kind);
    for (auto& ext : exts) {
        // For a texture, "icons/a.png" matches here; the ending must belong to the requested kind.
        if (EndsWith(path, ext) && IsRegularFile(base)) return base.string();  // given with its extension
    }
    for (auto& ext : exts) {
        fs::path p = base;
        // Appends rather than replaces, so a dot in the name survives: "a.v2" becomes "a.v2.png".
        p += ext;
        if (IsRegularFile(p)) return p.string();
    }
    // Only Any accepts a file whose extension is in none of the lists.
    if (kind == ResourceKind::Any && IsRegularFile(base)) return base.string();
    return std::nullopt;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    Cache& c = C();
    std::string key(path);
    {
        std::scoped_lock lock(c.lock);
        auto it = c.templates.find(key);
        // May return null: an earlier failure is answered from the cache without touching the disk
        // or logging again.
        if (it != c.templates.end()) return it->second;
    }
    // The lock is released by now and must be, because Resolve may lock the same non-recursive
    // mutex in CheckPath to record a refused path.
    std::shared_ptr<const Template> result;
    if (auto file = Resolve(path, ResourceKind::Template)) {
        if (auto text = engine_file::Read(*file)) {
            std::string error;
            result = Template::Parse(*text, &error);
            if (!result) DebugLog::LogError("Resources: template " + *file + " is bad: " + error);
        } else {
            DebugLog::LogError("Resources: template " + *file + " cannot be read");
        }
    } else if (IsSafeRelativePath(path)) {
        DebugLog::LogError("Resources: no template at \"" + key + "\"");
    }
    std::scoped_lock lock(c.lock);
    c.templates[key] = result;  // a miss is reported once until UnloadUnused
    return result;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Resolve(path, ResourceKind::Text);
    // Resolve gives nullopt both for a refused path and for an unlisted extension, so the path is
    // checked again before a file name is built from it.
    if (!file) {
        // Text resources may carry any extension ("Json/StrConfig.bytes").
        if (!IsSafeRelativePath(path)) return std::nullopt;
        fs::path p = fs::path(Engine::Ins().assetsDir()) / std::string(path);
        if (!IsRegularFile(p)) return std::nullopt;
        file = p.string();
    }
    return engine_file::Read(*file);
}

std::map<std::string, std::string> Resources::LoadAll(std::string_view folder, ResourceKind kind) {
    std::map<std::string, std::string> out;
    if (!CheckPath(folder)) return out;
    fs::path dir = fs::path(Engine::Ins().assetsDir()) / std::string(folder);
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A missing or unreadable folder gives an empty map, without a log entry.
    if (ec) return out;
    const auto& exts = Extensions(kind);
    // If reading the folder fails midway, the entries found so far are returned.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        // Only the last extension is split off, so "a.b.png" is listed as "a.b". The comparison is
        // case-sensitive: ".PNG" does not match ".png".
        std::string ext = it->path().extension().string();
        bool match = false;
        for (auto& e : exts) match = match || e == ext;
        if (!match && !(kind == ResourceKind::Any)) continue;
        std::string name = it->path().stem().string();
        // With two extensions of one name ("a.png", "a.jpg") the kind's first choice wins.
        auto prev = out.find(name);
        if (prev != out.end()) {
            // Directory order is unspecified, so the preference must not depend on it. If a.jpg
            // (rank 1) came first, a.png (rank 0) replaces it; in the reverse order a.jpg is
            // skipped. Unlisted extensions, possible with Any, rank last.
            auto rank = [&](const std::string& x) {
                for (std::size_t i = 0; i < exts.size(); ++i)
                    if (exts[i] == x) return i;
                return exts.size();
            };
            if (rank(fs::path(prev->second).extension().string()) <= rank(ext)) continue;
        }
        out[name] = it->path().string();
    }
    return out;
}

void Resources::UnloadUnused() {
    Cache& c = C();
    std::scoped_lock lock(c.lock);
    // Null entries go too, so a template that was missing is looked up, and reported, again. The
    // set of refused paths is kept.
    c.templates.clear();  // views still holding a template keep it alive
}
