/*
 * Turns argv into either settings ready to run or an exit code with a message; it prints nothing
 * and does not end the process itself. The flags are parsed first because they name the settings
 * file, yet they are applied after it so that they win. The run mode is chosen from the merged
 * result, and validation comes last so that it sees the file and the flags together.
 */
#include "app/ClientFlags.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <sstream>

namespace {

constexpr int kUsageError = 2;

// Builds the result of each early return; its settings stay at their defaults and are not meant to
// be used.
ClientCommandLine Exit(int code, std::string message) {
    ClientCommandLine r;
    r.outcome = ClientCommandLine::Outcome::Exit;
    r.exitCode = code;
    r.message = std::move(message);
    return r;
}

}  // namespace

ClientCommandLine ParseClientCommandLine(int argc, const char* const* argv) {
    CLI::App cli{"Quiz battle client"};
    std::string configFile;
    bool local = false, online = false, offline = false, version = false;
    // Flag values land in this separate object, so loading the file later cannot overwrite them
    // and only the flags really given are copied across.
    Settings flags;
    cli.add_option("--config", configFile, "settings file (TOML)");
    auto* localOpt = cli.add_flag("--local", local, "play against the reference services started in-process");
    auto* onlineOpt = cli.add_flag("--online", online, "play against the configured player service");
    auto* offlineOpt = cli.add_flag("--offline", offline, "no network: tables and main screens only");
    // The three modes exclude one another in pairs, so "--local --offline" is a parse error and
    // not a question of which one wins.
    localOpt->excludes(onlineOpt)->excludes(offlineOpt);
    onlineOpt->excludes(offlineOpt);
    auto* headlessOpt = cli.add_flag("--headless", flags.headless, "no window");
    auto* dataOpt = cli.add_option("--data-dir", flags.dataDir, "writable data folder");
    auto* assetsOpt = cli.add_option("--assets", flags.assetsDir, "packaged assets folder");
    auto* controlOpt = cli.add_option("--control", flags.control, "automation channel on 127.0.0.1:PORT");
    auto* framesOpt = cli.add_option("--frames", flags.frames, "quit after N frames");
    auto* stepOpt =
        cli.add_option("--fixed-step-ms", flags.fixedStepMs, "headless: game time per frame (ms)");
    auto* shotOpt =
        cli.add_option("--screenshot", flags.screenshot, "with --frames: save the last frame as PNG");
    auto* botOpt = cli.add_flag("--bot", flags.bot, "headless auto-play");
    // The check refuses 0 and negative counts during parsing, so they end as a usage error.
    auto* botBattlesOpt = cli.add_option("--bot-battles", flags.botBattles,
                                         "with --bot: quit (exit code 0) after N settlements")
                              ->check(CLI::PositiveNumber);
    auto* levelOpt = cli.add_option("--log-level", flags.logLevel, "debug, info, warning, error or off");
    cli.add_flag("--version", version, "print the client build number and exit");
    // Joining a hosted quiz night: the player service's address and its salt, no settings file.
    std::string server, salt;
    auto* serverOpt = cli.add_option("--server", server, "player service address (http://HOST:PORT); plays online");
    auto* saltOpt = cli.add_option("--salt", salt, "the player service's 7-character signing salt");
    serverOpt->excludes(localOpt)->excludes(offlineOpt);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return Exit(0, cli.help());
    } catch (const CLI::ParseError& e) {
        return Exit(kUsageError, e.what());  // one line, whatever CLI11 would print
    }

    Settings s;
    if (!configFile.empty()) {
        std::ifstream in(configFile, std::ios::binary);
        if (!in) return Exit(kUsageError, "cannot read settings file \"" + configFile + "\"");
        std::ostringstream text;
        text << in.rdbuf();
        if (auto err = LoadSettingsToml(text.str(), configFile, s)) return Exit(kUsageError, *err);
    }
    // Answered after the file is loaded, because the file may change the build number, and before
    // validation, so a bad value elsewhere does not hide the version.
    if (version) return Exit(0, "quizclient build " + std::to_string(s.version));

    // Each option tests true only if it was on the command line. Without the test, the defaults in
    // `flags` would wipe out the file: with s.frames at 100 and no --frames, 100 has to stay.
    if (*headlessOpt) s.headless = flags.headless;
    if (*dataOpt) s.dataDir = flags.dataDir;
    if (*assetsOpt) s.assetsDir = flags.assetsDir;
    if (*controlOpt) s.control = flags.control;
    if (*framesOpt) s.frames = flags.frames;
    if (*stepOpt) s.fixedStepMs = flags.fixedStepMs;
    if (*shotOpt) s.screenshot = flags.screenshot;
    if (*botOpt) s.bot = flags.bot;
    if (*botBattlesOpt) s.botBattles = flags.botBattles;
    if (*levelOpt) s.logLevel = flags.logLevel;
    if (*serverOpt) {
        // rfind with position 0 can match only at the very start, so this is a prefix test; a bare
        // "host:8080" is refused.
        if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
            return Exit(kUsageError, "--server wants an address such as http://192.168.1.20:8080");
        while (!server.empty() && server.back() == '/') server.pop_back();
        // The address goes under the name the build already uses for its player service.
        s.httpAddress = "tesk";
        s.tesk = server;
        // Makes --server imply online play in the choice below. The exclusions declared above
        // already rule out --local and --offline here.
        online = true;
    }
    if (*saltOpt) s.salt = salt;
    // A mode flag wins; otherwise the file's offline setting; otherwise the reference services
    // unless a player-service address is configured.
    if (offline)
        s.mode = RunMode::Offline;
    else if (online)
        s.mode = RunMode::Online;
    else if (local)
        s.mode = RunMode::Local;
    else if (s.offline)
        s.mode = RunMode::Offline;
    else
        s.mode = s.BaseAddress().empty() ? RunMode::Local : RunMode::Online;
    // Written back because a flag may have overruled the file: offline in the file plus --online
    // gives RunMode::Online, and the flag must then read false.
    s.offline = s.mode == RunMode::Offline;

    // Runs on the merged settings, so a value is checked the same way whether it came from the
    // file, a flag or a default.
    if (auto err = ValidateSettings(s)) return Exit(kUsageError, *err);
    ClientCommandLine r;
    r.settings = std::move(s);
    return r;
}
