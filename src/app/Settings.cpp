/*
 * Turns TOML text into Settings and checks the result. LoadSettingsToml parses the text, rejects
 * unknown names, then reads each known key into a copy that replaces the caller's settings only
 * when there was no error. ValidateSettings is a separate pass over the finished values, so it can
 * also judge combinations that come from different sources, such as a run mode and an address.
 * Both return the first problem as text, or nothing on success.
 */
#include "app/Settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <sstream>
#include <vector>

// Any value other than "formal" or "Intranet" falls back to tesk, so an unknown name is caught by
// ValidateSettings and not here. The reference points into this object and must not outlive it.
const std::string& Settings::BaseAddress() const {
    if (httpAddress == "formal") return formal;
    if (httpAddress == "Intranet") return intranet;
    return tesk;
}

namespace {

std::string Where(const std::string& fileName, const toml::node& n, const std::string& key) {
    std::ostringstream out;
    out << fileName << ":" << n.source().begin.line << ": " << key;
    return out.str();
}

// Reads table.key into `out` when present; returns an error text for a value of another type.
template <class T>
std::optional<std::string> Read(const toml::table& root, const std::string& fileName, const char* table,
                                const char* key, T& out) {
    const toml::node* t = root.get(table);
    // A missing table or key is no error: `out` keeps the value it had, which is how defaults
    // survive a partial file.
    if (!t) return std::nullopt;
    const toml::table* tt = t->as_table();
    if (!tt) return Where(fileName, *t, table) + " must be a table";
    const toml::node* n = tt->get(key);
    if (!n) return std::nullopt;
    const std::string name = std::string(table) + "." + key;
    if constexpr (std::is_same_v<T, bool>) {
        // value_exact does no conversion, so 1 or "true" is refused for a boolean.
        if (auto v = n->value_exact<bool>()) {
            out = *v;
            return std::nullopt;
        }
        return Where(fileName, *n, name) + " must be true or false";
    } else if constexpr (std::is_same_v<T, int>) {
        if (auto v = n->value_exact<std::int64_t>()) {
            // TOML integers are 64-bit; the range is checked before the cast so that 4294967297 is
            // reported instead of being cut down to 1.
            if (*v < INT32_MIN || *v > INT32_MAX) return Where(fileName, *n, name) + " is out of range";
            out = static_cast<int>(*v);
            return std::nullopt;
        }
        return Where(fileName, *n, name) + " must be an integer";
    } else {
        if (auto v = n->value_exact<std::string>()) {
            out = *v;
            return std::nullopt;
        }
        return Where(fileName, *n, name) + " must be a text";
    }
}

// Every table and key the client reads; anything else is a typo the user should hear about
// rather than a setting silently ignored.
std::optional<std::string> UnknownKey(const toml::table& root, const std::string& fileName) {
    // Must stay in step with the Read calls in LoadSettingsToml: a key read there but not listed
    // here is rejected as unknown, and a key listed here but not read is silently ignored.
    static const struct {
        const char* table;
        std::vector<const char*> keys;
    } known[] = {
        {"build", {"version", "language", "http_address", "offline", "use_local_asset"}},
        {"player_service", {"tesk", "formal", "intranet", "salt"}},
        {"game_server", {"ip", "port"}},
        {"social", {"mode", "user_id", "user_name", "share_link"}},
        {"analytics", {"app_id"}},
    };
    // toml++ keeps a table sorted by key, so with several unknown names the one reported is the
    // first by name, not by position in the file.
    for (const auto& [tableName, node] : root) {
        const std::string name(tableName.str());
        const auto* entry =
            std::find_if(std::begin(known), std::end(known), [&](const auto& k) { return name == k.table; });
        if (entry == std::end(known)) return Where(fileName, node, name) + " is not a known settings table";
        const toml::table* t = node.as_table();
        if (!t) continue;  // reported by Read as "must be a table"
        for (const auto& [key, value] : *t) {
            const std::string k(key.str());
            if (std::none_of(entry->keys.begin(), entry->keys.end(), [&](const char* kk) { return k == kk; }))
                return Where(fileName, value, name + "." + k) + " is not a known setting";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LoadSettingsToml(const std::string& tomlText, const std::string& fileName,
                                            Settings& s) {
    toml::table root;
    try {
        root = toml::parse(tomlText, fileName);
    } catch (const toml::parse_error& e) {
        std::ostringstream out;
        out << fileName << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
            << e.description();
        return out.str();
    }
    Settings next = s;  // all or nothing: a bad file leaves the settings as they were
    std::optional<std::string> err = UnknownKey(root, fileName);
    // Keeps the first error only. The Read in each argument still runs after a failure, which does
    // no harm because it writes to `next`.
    auto step = [&](auto r) {
        if (!err && r) err = r;
    };
    step(Read(root, fileName, "build", "version", next.version));
    step(Read(root, fileName, "build", "language", next.language));
    step(Read(root, fileName, "build", "http_address", next.httpAddress));
    step(Read(root, fileName, "build", "offline", next.offline));
    step(Read(root, fileName, "build", "use_local_asset", next.useLocalAsset));
    step(Read(root, fileName, "player_service", "tesk", next.tesk));
    step(Read(root, fileName, "player_service", "formal", next.formal));
    step(Read(root, fileName, "player_service", "intranet", next.intranet));
    step(Read(root, fileName, "player_service", "salt", next.salt));
    step(Read(root, fileName, "game_server", "ip", next.gameIp));
    step(Read(root, fileName, "game_server", "port", next.gamePort));
    step(Read(root, fileName, "social", "mode", next.socialMode));
    step(Read(root, fileName, "social", "user_id", next.socialUserId));
    step(Read(root, fileName, "social", "user_name", next.socialUserName));
    step(Read(root, fileName, "social", "share_link", next.shareLink));
    step(Read(root, fileName, "analytics", "app_id", next.analyticsAppId));
    if (err) return err;
    s = std::move(next);
    // The file can only force Offline: offline = false leaves the mode as it was and does not
    // switch it back.
    if (s.offline) s.mode = RunMode::Offline;
    return std::nullopt;
}

// Checks run from top to bottom and stop at the first failure, so a later check can rely on the
// earlier ones having passed.
std::optional<std::string> ValidateSettings(const Settings& s) {
    if (s.language != "English" && s.language != "Chinese" && s.language != "Japan" && s.language != "korea")
        return "unknown language \"" + s.language + "\" (English, Chinese, Japan or korea)";
    if (s.httpAddress != "tesk" && s.httpAddress != "formal" && s.httpAddress != "Intranet")
        return "unknown http_address \"" + s.httpAddress + "\" (tesk, formal or Intranet)";
    if (s.gamePort < 1 || s.gamePort > 65535) return "game_server.port must be between 1 and 65535";
    if (s.socialMode != "none" && s.socialMode != "remembered" && s.socialMode != "login-ok" &&
        s.socialMode != "login-cancel")
        return "unknown social.mode \"" + s.socialMode + "\" (none, remembered, login-ok or login-cancel)";
    // An empty address is allowed here; whether one is required depends on the run mode, checked
    // next.
    for (const std::string* a : {&s.tesk, &s.formal, &s.intranet})
        if (!a->empty() && a->back() == '/')
            return "player_service address \"" + *a + "\" must not end in \"/\"";
    // The setting's value is "Intranet" but its key in the file is "intranet", so the message
    // converts it to name the key the user has to fill in.
    if (s.mode == RunMode::Online && s.BaseAddress().empty())
        return "--online needs player_service." +
               std::string(s.httpAddress == "Intranet" ? "intranet" : s.httpAddress) + " to be set";
    // Offline never uses the service and Online does; Local uses it only when the chosen address
    // is set.
    const bool usesPlayerService =
        s.mode != RunMode::Offline && (s.mode == RunMode::Online || !s.BaseAddress().empty());
    // A salt that is given is checked even when the in-process services make their own: a
    // wrong one in the file would otherwise only fail later, against the real service.
    if (usesPlayerService || !s.salt.empty()) {
        // Exactly seven characters, each from space (0x20) to tilde (0x7e). A non-ASCII letter
        // fails, since its UTF-8 bytes lie outside that range.
        bool ok = s.salt.size() == 7;
        for (char c : s.salt) ok = ok && c >= 0x20 && c <= 0x7e;
        // The salt itself never appears in a message.
        if (!ok) return "player_service.salt must be exactly 7 printable ASCII characters";
    }
    if (s.fixedStepMs < 0) return "--fixed-step-ms must not be negative";
    if (s.frames < 0) return "--frames must not be negative";
    // Zero frames means run until quit, so there would be no last frame to tie the screenshot to.
    if (!s.screenshot.empty() && s.frames == 0) return "--screenshot needs --frames";
    if (s.botBattles != 0 && !s.bot) return "--bot-battles needs --bot";
    if (!s.control.empty()) {
        const auto colon = s.control.rfind(':');
        const std::string host = colon == std::string::npos ? "" : s.control.substr(0, colon);
        const std::string port = colon == std::string::npos ? "" : s.control.substr(colon + 1);
        // At most five digits, so std::stoi below cannot overflow or throw. The order of the tests
        // matters too: !digits ends the condition before stoi sees an empty or non-numeric text,
        // while 70000 passes here and fails the 65535 limit.
        bool digits = !port.empty() && port.size() <= 5;
        for (char c : port) digits = digits && c >= '0' && c <= '9';
        if (host != "127.0.0.1" || !digits || std::stoi(port) > 65535)
            return "--control must be 127.0.0.1:PORT (loopback only)";
    }
    return std::nullopt;
}
