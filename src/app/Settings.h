#pragma once
// The build's settings: the entry component's scene values, the player-service addresses and
// signing salt, the game-server defaults, the social-login and analytics stand-ins, and the run
// options of the program. Filled from built-in defaults, then a TOML file (--config), then flags.
// The salt is a secret: never logged, never shown, never written back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class RunMode : std::uint8_t { Local, Online, Offline };

struct Settings {
    // [build]
    int version = 1;
    std::string language = "English";  // English | Chinese | Japan | korea
    std::string httpAddress = "tesk";  // tesk | formal | Intranet
    bool offline = false;              // isOfflineRun
    bool useLocalAsset = false;
    // [player_service]
    std::string tesk;
    std::string formal;
    std::string intranet;
    std::string salt;
    // [game_server]
    std::string gameIp = "127.0.0.1";
    int gamePort = 6100;
    // [social]
    std::string socialMode = "none";  // none | remembered | login-ok | login-cancel
    std::string socialUserId;
    std::string socialUserName;
    std::string shareLink;
    // [analytics]
    std::string analyticsAppId;

    // Run options (flags only).
    RunMode mode = RunMode::Local;
    bool headless = false;
    std::string dataDir;      // empty: the user's data folder
    std::string assetsDir;    // empty: next to the program, else ./assets
    std::string control;      // "127.0.0.1:PORT" or empty
    std::int64_t frames = 0;  // 0: run until quit
    double fixedStepMs = 0;
    std::string screenshot;
    bool bot = false;
    int botBattles = 0;  // with bot: quit after this many settlements (0: play on)
    std::string logLevel = "info";

    // The base address the chosen httpAddress names (may be empty).
    const std::string& BaseAddress() const;
};

// Parses a TOML text into `s` (members not present keep their values). Returns an error text
// (naming the file, line and key) or nothing.
std::optional<std::string> LoadSettingsToml(const std::string& tomlText, const std::string& fileName,
                                            Settings& s);
// Checks values that would make the client misbehave later: an unknown language or address,
// a salt that is not 7 printable ASCII characters (when the player service is used), a port
// out of range. Returns the first problem, phrased for the user (the salt itself never appears).
std::optional<std::string> ValidateSettings(const Settings& s);
