/*
 * Holds typed values in one in-memory map, loaded from a JSON file and written back as a whole.
 * Getters and setters reach the map through Opened, which loads the engine's data folder on first
 * use if Open has not been called. Setters only change memory and set the dirty flag; Save writes
 * when the store is both open and dirty. The first change also registers a save at process exit.
 */
#include "engine/PlayerPrefs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"

namespace {

using Value = std::variant<std::string, int, float>;

// Main thread only, like the preferences API.
struct Store {
    bool opened = false;
    std::string dir;
    std::string path;
    // Sorted by key, which gives Keys a stable order.
    std::map<std::string, Value> values;
    // Values changed since the last write.
    bool dirty = false;
    bool exitHookSet = false;
};

// Allocated once and not freed, so the exit hook can still use it whatever the order in which
// static objects are torn down.
Store& S() {
    static Store* s = new Store();
    return *s;
}

// Preferences used before the engine named a data folder go to the engine's default one.
Store& Opened() {
    Store& s = S();
    // Open works on S() directly and sets `opened`, so this neither recurses nor loads twice.
    if (!s.opened) PlayerPrefs::Open(Engine::Ins().dataDir());
    return s;
}

// A float widens to double exactly and is written with a decimal point or exponent (3.0f becomes
// 3.0), so finite values return as the same float rather than as an int.
nlohmann::json ToDoc(const std::map<std::string, Value>& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values) {
        if (auto* str = std::get_if<std::string>(&v))
            doc[k] = *str;
        else if (auto* i = std::get_if<int>(&v))
            doc[k] = *i;
        else
            doc[k] = static_cast<double>(std::get<float>(v));
    }
    return doc;
}

void Write() {
    Store& s = S();
    // Cleared before the attempt, so a failure is logged once instead of at every Save. The values
    // stay in memory and are part of the next write that a change triggers.
    s.dirty = false;
    std::error_code ec;
    if (!std::filesystem::is_directory(s.dir, ec)) {
        DebugLog::LogWarning("PlayerPrefs: " + s.dir + " is gone; its unsaved changes are dropped");
        return;
    }
    std::string error;
    // Replacement characters instead of an exception for a text that is not UTF-8.
    std::string text = ToDoc(s.values).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!engine_file::WriteAtomic(s.path, text, error)) DebugLog::LogError("PlayerPrefs: " + error);
}

// Reads the file's values; false with the reason when the file is not a preferences document.
bool ParseFile(const std::string& text, std::map<std::string, Value>& out, std::string& reason) {
    if (text.empty()) {
        reason = "the file is empty";
        return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        reason = "not valid JSON (truncated or damaged)";
        return false;
    }
    if (!doc.is_object()) {
        reason = "the top level is not a JSON object";
        return false;
    }
    // One unsupported value rejects the whole file, for example null, a nested object or the
    // integer 3000000000, which does not fit an int. `out` may then be partly filled, so callers
    // must ignore it on false.
    for (auto& [k, v] : doc.items()) {
        if (v.is_string()) {
            out[k] = v.get<std::string>();
        } else if (v.is_number_integer() && v.get<long long>() >= INT32_MIN &&
                   v.get<long long>() <= INT32_MAX) {
            out[k] = static_cast<int>(v.get<long long>());
        } else if (v.is_number_float()) {
            out[k] = static_cast<float>(v.get<double>());
        } else {
            reason = "the value of \"" + k + "\" is not a text, an int or a float";
            return false;
        }
    }
    return true;
}

// Keeps a damaged file for inspection instead of overwriting it with defaults.
std::string SetAside(const std::string& path) {
    std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    std::error_code ec;
    // A rename would replace an earlier file set aside in the same second, so a counter is added:
    // "...corrupt-1000", then "...corrupt-1000-1".
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    // An empty result tells Open that the file could not be moved.
    if (ec) return {};
    ::chmod(aside.c_str(), 0600);
    return aside;
}

// Last chance for changes made after the final frame.
void SaveAtExit() {
    PlayerPrefs::Save();
}

void MarkDirty() {
    Store& s = S();
    s.dirty = true;
    // Registered once, since atexit would run the handler once for each registration.
    if (!s.exitHookSet) {
        s.exitHookSet = true;
        std::atexit(SaveAtExit);
    }
}

void Set(const std::string& key, Value v) {
    Store& s = Opened();
    auto it = s.values.find(key);
    // Variants of different types are unequal, so storing int 1 over float 1.0 counts as a change
    // and switches the stored type.
    if (it != s.values.end() && it->second == v) return;  // unchanged: nothing to write
    s.values[key] = std::move(v);
    MarkDirty();
}

}  // namespace

// Uses S() rather than Opened(), so saving before anything was read or set does not load a file.
void PlayerPrefs::Save() {
    Store& s = S();
    if (s.opened && s.dirty) Write();
}

void PlayerPrefs::Open(const std::string& dir) {
    Store& s = S();
    // Must come before dir and path change, or pending values of the old folder would be lost or
    // land in the new one.
    Save();
    s.opened = true;
    s.dirty = false;
    s.dir = dir;
    s.path = (std::filesystem::path(dir) / "prefs.json").string();
    s.values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(s.path, ec)) return;  // first run: defaults
    std::optional<std::string> text = engine_file::Read(s.path);
    std::string reason;
    // Parsed into a separate map, so a file rejected halfway leaves the store empty instead of
    // partly loaded.
    std::map<std::string, Value> loaded;
    if (!text) {
        reason = "it cannot be read";
    } else if (ParseFile(*text, loaded, reason)) {
        s.values = std::move(loaded);
        return;
    }
    // Set aside even an unreadable file: the next write would replace it otherwise.
    std::string aside = SetAside(s.path);
    if (aside.empty()) {
        DebugLog::LogError("PlayerPrefs: " + s.path + " is unusable (" + reason +
                           "); using defaults, the file is left in place");
    } else {
        DebugLog::LogError("PlayerPrefs: " + s.path + " is unusable (" + reason + "); kept as " + aside +
                           ", using defaults");
    }
}

// No conversion between types: a key that holds the int 5 gives `def` here.
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    auto& v = Opened().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

// A stored float is not rounded; it gives `def`.
int PlayerPrefs::GetInt(const std::string& key, int def) {
    auto& v = Opened().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

float PlayerPrefs::GetFloat(const std::string& key, float def) {
    auto& v = Opened().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    // An int is accepted because a JSON number without a fraction, such as 1, loads as an int.
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return def;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Opened().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = Opened();
    // Deleting an absent key leaves the store unmarked, so it causes no write.
    if (s.values.erase(key) != 0) MarkDirty();
}

void PlayerPrefs::DeleteAll() {
    Store& s = Opened();
    s.values.clear();
    // Marks the store even if it was already empty.
    MarkDirty();
}

// Built from memory, so it includes changes not yet saved. The -1 gives a single line without
// indentation.
std::string PlayerPrefs::ToJson() {
    return ToDoc(Opened().values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> PlayerPrefs::Keys() {
    std::vector<std::string> keys;
    for (auto& [k, v] : Opened().values) keys.push_back(k);
    return keys;
}

std::string PlayerPrefs::FilePath() {
    return Opened().path;
}
