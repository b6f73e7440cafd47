/*
 * Prepares the engine singleton for a run and then hands control to the frame loop. SetUp goes
 * from logging to folders, preferences, audio, subsystems and the control channel, and stops at
 * the first error with a text for the user. The start scene is only registered there, as a builder
 * the engine calls later. The runner owns the log file, the recording audio backend and the
 * control channel, and its destructor detaches the first two from the longer-lived engine and log.
 */
#include "app/ClientRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "app/APP.h"
#include "app/Composition.h"
#include "app/EventMgrHelper.h"
#include "app/Logger.h"
#include "app/Main.h"
#include "control/AutoPlayer.h"
#include "control/ControlChannel.h"
#include "engine/Audio.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Window.h"
#include "engine/headless/HeadlessLoop.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Defined here so that the header needs neither spdlog nor the audio and control headers.
struct ClientRunner::Backends {
    std::unique_ptr<RecordingAudioBackend> audio;
    ControlChannel control;
    std::shared_ptr<spdlog::logger> fileLog;
    // -1 means that no listener is registered; CloseLogFile relies on this.
    int fileListener = -1;
};

namespace {

// Off, and a value outside the enum, fall through to the final return and map to spdlog's off.
spdlog::level::level_enum SpdLevel(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            break;
    }
    return spdlog::level::off;
}

}  // namespace

std::string ClientRunner::LogFilePath(const std::string& dataDir) {
    return (fs::path(dataDir) / "logs" / "quizclient.log").string();
}

bool ClientRunner::OpenLogFile(const std::string& dataDir) {
    // Closing first means a repeated call replaces the listener, so lines are not written twice.
    CloseLogFile();
    std::error_code ec;
    const fs::path file = LogFilePath(dataDir);
    // Errors from these two calls are not checked here; a folder that cannot be used shows up when
    // the sink opens its file and throws.
    fs::create_directories(file.parent_path(), ec);
    fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
    try {
        // Every line at every level, whatever the console shows; kLogFileBytes per file, the
        // current one and kLogFiles - 1 older ones.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kLogFileBytes,
                                                                           kLogFiles - 1);
        backends_->fileLog = std::make_shared<spdlog::logger>("quiz-file", sink);
        backends_->fileLog->set_level(spdlog::level::debug);
        // Info and higher lines are flushed at once; debug lines may wait in the buffer until the
        // next such line or CloseLogFile.
        backends_->fileLog->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        DebugLog::LogWarning("the log file " + file.string() + " cannot be written: " + e.what());
        return false;
    }
    ::chmod(file.c_str(), 0600);
    // The listener holds only a weak reference, so it does not keep the logger alive. A line that
    // arrives after CloseLogFile has released the logger is dropped.
    std::weak_ptr<spdlog::logger> weak = backends_->fileLog;
    backends_->fileListener = DebugLog::AddListener([weak](LogLevel level, const std::string& text) {
        // The text goes in as a finished message, not as a format string, so braces in a log line
        // are written as they are.
        if (auto log = weak.lock()) log->log(SpdLevel(level), text);
    });
    return true;
}

void ClientRunner::CloseLogFile() {
    // The listener goes before the logger, so no new lines are routed to it during the flush. With
    // nothing open, the whole method has no effect.
    if (backends_->fileListener >= 0) DebugLog::RemoveListener(backends_->fileListener);
    backends_->fileListener = -1;
    if (backends_->fileLog) backends_->fileLog->flush();
    backends_->fileLog.reset();
}

ClientRunner::ClientRunner(Settings settings) : settings_(std::move(settings)), backends_(new Backends()) {}

ClientRunner::~ClientRunner() {
    CloseLogFile();
    // The engine outlives the runner: do not leave it pointing at our backends.
    Engine& e = Engine::Ins();
    // Cleared only if the engine still uses our backend; one that was installed by someone else
    // stays. The backend itself is destroyed after this body, with backends_.
    if (backends_->audio && e.audio() == backends_->audio.get()) e.SetAudioBackend(nullptr);
}

std::string ClientRunner::DefaultAssetsDir() {
    std::error_code ec;
    // The link exists on Linux; if it cannot be read, the relative "assets" below is used.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // An executable at /opt/quiz/build/bin/quizclient gives /opt/quiz/assets, once
        // weakly_canonical has folded the two "..".
        const fs::path candidate = exe.parent_path() / ".." / ".." / "assets";
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return "assets";
}

std::string ClientRunner::DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the path would become relative
    // to the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "quizclient").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "quizclient").string();
    return "quizclient-data";
}

void ClientRunner::Configure(Main& main, const Settings& s) {
    main.UseLocalAsset = s.useLocalAsset;
    main.isOfflineRun = s.mode == RunMode::Offline;
    main.Version = s.version;
    // Both parse results are ignored on purpose of the contract that an unknown name leaves the
    // target unchanged, so Main keeps its own value.
    ParseLanguageType(s.language, main.Language);
    ParseHttpServerAddress(s.httpAddress, main.httpAddress);
}

void ClientRunner::BuildStartScene(Engine& engine, const Settings& s) {
    Node* mainNode = engine.AddRoot("Main");
    Configure(*mainNode->Add<Main>(), s);
    Node* demo = engine.AddRoot("Demo");
    demo->size = {1080, 1920};
}

std::string ClientRunner::SetUp() {
    Engine& engine = Engine::Ins();
    engine.BindMainThread();
    LogLevel level;
    if (!DebugLog::ParseLevel(settings_.logLevel, level))
        return "unknown --log-level \"" + settings_.logLevel + "\"";
    DebugLog::SetLevel(level);
    Logger::InstallScreenSink();
    APP::InstallRemoteSink();

    const std::string assets = settings_.assetsDir.empty() ? DefaultAssetsDir() : settings_.assetsDir;
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) return "assets folder \"" + assets + "\" not found (use --assets DIR)";
    engine.SetAssetsDir(assets);

    const std::string data = settings_.dataDir.empty() ? DefaultDataDir() : settings_.dataDir;
    // The folder has to exist and be writable before the next two steps, which put the log file
    // and the preferences in it.
    if (std::string err = PrepareDataDir(data); !err.empty()) return err;
    // The result is not checked: a log file that cannot be opened costs a warning, and the run
    // goes on without it.
    OpenLogFile(data);
    engine.SetDataDir(data);  // also opens the preferences there

    if (settings_.headless) {
        backends_->audio = std::make_unique<RecordingAudioBackend>();
        engine.SetAudioBackend(backends_->audio.get());
    }
    // A window and its sound backend, when there is one, are handed to the engine by main()
    // (only the program links the SDL backend), before Run.

    // The bus is made here, on the main thread, before any worker can post to it.
    EventMgrHelper::Ins();

    WireSubsystems(settings_);
    if (settings_.bot) AutoPlayer::Start(std::random_device{}(), 10, settings_.botBattles);
    if (!settings_.control.empty()) {
        std::string host;
        int port = 0;
        if (!ControlChannel::ParseAddress(settings_.control, host, port))
            return "--control wants 127.0.0.1:PORT, got \"" + settings_.control + "\"";
        // The channel must be listening before the line below is printed, since port() then gives
        // the real port even when 0 was asked for.
        if (!backends_->control.Start(host, port))
            return "cannot open the control channel on " + settings_.control;
        // Tools that asked for port 0 read the port from this line.
        std::printf("control 127.0.0.1:%d\n", backends_->control.port());
        // Standard output is usually block-buffered when it goes to a pipe, so without the flush a
        // waiting tool might not see the port.
        std::fflush(stdout);
    }

    // The builder captures a copy because the engine can call it after this runner is gone.
    Settings s = settings_;
    engine.SetStartScene("Main", [s](Engine& e) { BuildStartScene(e, s); });
    return {};
}

int ClientRunner::Run() {
    HeadlessOptions options;
    options.frames = settings_.frames;
    options.fixedStepMs = settings_.fixedStepMs;
    IWindowBackend* renderer = Engine::Ins().window();
    // Needs a window and a frame limit; without either, the screenshot setting is ignored. With 60
    // frames, 59 run in this block, the request is placed, and the call at the end runs the 60th.
    if (!settings_.screenshot.empty() && renderer && options.frames > 0) {
        // The screenshot is of the last frame: ask for it before that frame runs.
        options.frames -= 1;
        RunHeadless(options);
        // A quit during the earlier frames ends the run without a screenshot.
        if (Engine::Ins().quitRequested()) return 0;
        if (!renderer->SaveScreenshot(settings_.screenshot)) DebugLog::LogError("screenshot was not saved");
        options.frames = 1;
    }
    RunHeadless(options);
    return 0;
}

std::string ClientRunner::PrepareDataDir(const std::string& data) {
    std::error_code ec;
    if (fs::is_directory(data, ec)) {
        // The player's own folder: its mode is theirs to choose, but say when others can look in.
        const fs::perms p = fs::status(data, ec).permissions();
        static std::string warned;  // once per folder and process: main() prepares it too
        // Either read bit is enough: mode 0750 warns because of the group, 0700 does not. If the
        // status cannot be read, nothing is said.
        if (!ec && (p & (fs::perms::group_read | fs::perms::others_read)) != fs::perms::none &&
            warned != data) {
            warned = data;
            DebugLog::LogWarning("the data folder \"" + data +
                                 "\" can be read by other users; its preferences and logs are private");
        }
    } else {
        fs::create_directories(data, ec);
        // The folder's existence decides, not the error code, so one that another process made in
        // the meantime is accepted.
        if (!fs::is_directory(data, ec)) return "cannot create the data folder \"" + data + "\"";
        // A folder we made holds only our files: nobody else needs to see them.
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Checked for new and existing folders alike. Asking the system also catches a read-only file
    // system, which the mode bits would not show.
    if (::access(data.c_str(), W_OK) != 0)
        return "the data folder \"" + data + "\" is read-only; choose another one with --data-dir DIR";
    return {};
}

int ClientRunner::port() const {
    return backends_->control.port();
}
