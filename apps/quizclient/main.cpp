// quizclient: parse flags, load settings, run the client.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/ClientRunner.h"
#include "app/Settings.h"

namespace {

constexpr int kUsageError = 2;

int Fail(const std::string& message) {
    std::cerr << "quizclient: " << message << "\n";
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Quiz battle client"};
    std::string configFile;
    bool local = false, online = false, offline = false, version = false;
    Settings flags;
    cli.add_option("--config", configFile, "settings file (TOML)");
    auto* localOpt = cli.add_flag("--local", local, "play against the reference services started in-process");
    auto* onlineOpt = cli.add_flag("--online", online, "play against the configured player service");
    auto* offlineOpt = cli.add_flag("--offline", offline, "no network: tables and main screens only");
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
    auto* levelOpt = cli.add_option("--log-level", flags.logLevel, "debug, info, warning, error or off");
    cli.add_flag("--version", version, "print the client build number and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, whatever CLI11 would print.
        return Fail(e.what());
    }

    Settings s;
    if (!configFile.empty()) {
        std::ifstream in(configFile, std::ios::binary);
        if (!in) return Fail("cannot read settings file \"" + configFile + "\"");
        std::ostringstream text;
        text << in.rdbuf();
        if (auto err = LoadSettingsToml(text.str(), configFile, s)) return Fail(*err);
    }
    if (version) {
        std::printf("quizclient build %d\n", s.version);
        return 0;
    }
    // Flags override the file.
    if (*headlessOpt) s.headless = flags.headless;
    if (*dataOpt) s.dataDir = flags.dataDir;
    if (*assetsOpt) s.assetsDir = flags.assetsDir;
    if (*controlOpt) s.control = flags.control;
    if (*framesOpt) s.frames = flags.frames;
    if (*stepOpt) s.fixedStepMs = flags.fixedStepMs;
    if (*shotOpt) s.screenshot = flags.screenshot;
    if (*botOpt) s.bot = flags.bot;
    if (*levelOpt) s.logLevel = flags.logLevel;
    if (offline)
        s.mode = RunMode::Offline;
    else if (online)
        s.mode = RunMode::Online;
    else if (local)
        s.mode = RunMode::Local;
    else if (!s.offline)
        s.mode = s.BaseAddress().empty() ? RunMode::Local : RunMode::Online;
    s.offline = s.mode == RunMode::Offline;

    if (auto err = ValidateSettings(s)) return Fail(*err);
    ClientRunner runner(s);
    if (std::string err = runner.SetUp(); !err.empty()) return Fail(err);
    return runner.Run();
}
