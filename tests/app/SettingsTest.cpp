/*
 * Covers the two steps that turn a configuration text into usable settings: loading TOML over the
 * defaults, then validating the result. Both report through an optional error text, where an empty
 * optional means success. Loading is all or nothing and names the file, line and key at fault,
 * while validation judges the combination of run mode, service address and salt.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Settings.h"

namespace {

TEST(Settings, TomlFillsEveryKey) {
    const char* text = R"(
[build]
version = 7
language = "Japan"
http_address = "formal"
offline = false
use_local_asset = true
[player_service]
tesk = "http://127.0.0.1:1"
formal = "http://127.0.0.1:2"
intranet = "http://127.0.0.1:3"
salt = "abcdefg"
[game_server]
ip = "127.0.0.2"
port = 6200
[social]
mode = "login-ok"
user_id = "u1"
user_name = "Ann"
share_link = "http://share"
[analytics]
app_id = "kochava-1"
)";
    Settings s;
    ASSERT_EQ(LoadSettingsToml(text, "client.toml", s), std::nullopt);
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.language, "Japan");
    EXPECT_EQ(s.httpAddress, "formal");
    EXPECT_TRUE(s.useLocalAsset);
    EXPECT_EQ(s.tesk, "http://127.0.0.1:1");
    // BaseAddress follows http_address: formal selects the second of the three service addresses.
    EXPECT_EQ(s.BaseAddress(), "http://127.0.0.1:2");
    EXPECT_EQ(s.intranet, "http://127.0.0.1:3");
    EXPECT_EQ(s.salt, "abcdefg");
    EXPECT_EQ(s.gameIp, "127.0.0.2");
    EXPECT_EQ(s.gamePort, 6200);
    EXPECT_EQ(s.socialMode, "login-ok");
    EXPECT_EQ(s.socialUserId, "u1");
    EXPECT_EQ(s.socialUserName, "Ann");
    EXPECT_EQ(s.shareLink, "http://share");
    EXPECT_EQ(s.analyticsAppId, "kochava-1");
    EXPECT_EQ(s.mode, RunMode::Local);  // flags decide the mode; offline = false leaves it
}

TEST(Settings, MissingKeysKeepDefaultsAndOfflineSelectsOfflineMode) {
    Settings s;
    // A single key is given, so the values checked below, other than offline and the mode it
    // selects, are the defaults.
    ASSERT_EQ(LoadSettingsToml("[build]\noffline = true\n", "a.toml", s), std::nullopt);
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.language, "English");
    EXPECT_EQ(s.gamePort, 6100);
    EXPECT_TRUE(s.offline);
    EXPECT_EQ(s.mode, RunMode::Offline);
}

TEST(Settings, BadFilesNameFileLineAndKeyAndChangeNothing) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"[build]\nversion = \"seven\"\n", "bad.toml:2: build.version must be an integer"},
        {"[build]\n\noffline = 1\n", "bad.toml:3: build.offline must be true or false"},
        {"[game_server]\nport = 99999999999\n", "bad.toml:2: game_server.port is out of range"},
        {"[player_service]\nsalt = 1234567\n", "bad.toml:2: player_service.salt must be a text"},
        {"build = 3\n", "bad.toml:1: build must be a table"},
        {"[build\nversion = 1\n", "bad.toml:1:"},
        // A misspelt key or table is reported, not silently ignored.
        {"[build]\nlangauge = \"korea\"\n", "bad.toml:2: build.langauge is not a known setting"},
        {"[player_service]\ntesk = \"http://x\"\n[playerservice]\nsalt = \"abcdefg\"\n",
         "bad.toml:3: playerservice is not a known settings table"},
    };
    for (const auto& c : cases) {
        Settings s;
        // 42 is neither the default version nor a value in the texts, so finding it afterwards
        // shows that a failed load wrote nothing to it.
        s.version = 42;
        auto err = LoadSettingsToml(c.text, "bad.toml", s);
        ASSERT_TRUE(err.has_value()) << c.text;
        // Only the start of the message is compared, which lets the unclosed table header expect
        // just the file and line before whatever the parser says.
        EXPECT_EQ(err->rfind(c.want, 0), 0u) << *err;
        EXPECT_EQ(s.version, 42) << c.text;
    }
}

TEST(Settings, ValidationTable) {
    const struct {
        RunMode mode;
        // The salt rule that the rows trace is exactly 7 printable ASCII bytes: abcdef has 6,
        // abcdefgh has 8, and abc, tab, def has 7 but holds a control character.
        const char* base;
        const char* salt;
        bool ok;
    } cases[] = {
        {RunMode::Local, "", "", true},  // in-process services: no configured salt needed
        {RunMode::Offline, "http://x", "", true},
        {RunMode::Online, "http://x", "abcdefg", true},
        {RunMode::Online, "http://x", "a b!~{}", true},
        {RunMode::Online, "http://x", "abcdef", false},
        {RunMode::Online, "http://x", "abcdefgh", false},
        {RunMode::Online, "http://x", "abc\tdef", false},
        {RunMode::Online, "http://x", "abcdé", false},  // 7 bytes, not ASCII
        {RunMode::Local, "http://x", "short", false},   // a base address means a player service
        {RunMode::Online, "", "abcdefg", false},        // nowhere to go
        {RunMode::Local, "", "abcdefgh", false},        // a salt given is checked in every mode
        {RunMode::Offline, "", "abc", false},
    };
    for (const auto& c : cases) {
        Settings s;
        s.mode = c.mode;
        // The address goes into tesk alone, so the rows rely on the default http_address selecting
        // that one.
        s.tesk = c.base;
        s.salt = c.salt;
        auto err = ValidateSettings(s);
        EXPECT_EQ(!err.has_value(), c.ok) << c.salt << " " << err.value_or("");
        // An error must not repeat the configured salt. An empty salt is left out because
        // searching for an empty text succeeds at position 0, which would fail the check for every
        // error.
        if (err && !std::string(c.salt).empty()) {
            EXPECT_EQ(err->find(c.salt), std::string::npos) << *err;
        }
    }
}

TEST(Settings, ValidationRejectsUnknownNamesAndBadFlags) {
    const struct {
        // A plain function pointer is enough because the lambdas capture nothing; each one spoils
        // a single aspect of otherwise default settings.
        void (*change)(Settings&);
        const char* want;
    } cases[] = {
        {[](Settings& s) { s.language = "French"; }, "unknown language"},
        {[](Settings& s) { s.httpAddress = "intranet"; }, "unknown http_address"},
        {[](Settings& s) { s.gamePort = 0; }, "game_server.port"},
        {[](Settings& s) { s.socialMode = "maybe"; }, "unknown social.mode"},
        {[](Settings& s) { s.control = "0.0.0.0:5000"; }, "--control"},
        {[](Settings& s) { s.control = "127.0.0.1:"; }, "--control"},
        {[](Settings& s) { s.screenshot = "a.png"; }, "--screenshot needs --frames"},
        {[](Settings& s) {
             // The salt is a valid one, so the trailing slash of the address is the only thing
             // left to reject.
             s.tesk = "http://x/";
             s.salt = "abcdefg";
         },
         "must not end"},
    };
    for (const auto& c : cases) {
        Settings s;
        c.change(s);
        auto err = ValidateSettings(s);
        ASSERT_TRUE(err.has_value()) << c.want;
        EXPECT_NE(err->find(c.want), std::string::npos) << *err;
    }
    // The counterpart to the rows above: default settings with a loopback host and a port for
    // control pass, so the earlier failures come from the changes made.
    Settings fine;
    fine.control = "127.0.0.1:7000";
    EXPECT_EQ(ValidateSettings(fine), std::nullopt);
}

}  // namespace
