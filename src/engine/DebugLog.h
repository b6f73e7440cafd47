#pragma once
// The engine's debug log and the two hooks through which code below src/app/ reaches the
// on-screen log and the remote log without including the application layer.
// Safe from any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class LogLevel : std::uint8_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class DebugLog {
public:
    // Engine debug log (stderr through spdlog).
    static void Log(std::string_view text) { Write(LogLevel::Info, text); }
    static void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void LogError(std::string_view text) { Write(LogLevel::Error, text); }
    static void LogDebug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Write(LogLevel level, std::string_view text);

    // Whether a line at `level` goes anywhere (past the level filter, or to a listener). Code that
    // builds a line only to log it asks first, so a quiet log costs no formatting on hot paths.
    static bool Wants(LogLevel level);
    // Whether Screen and Remote lines go anywhere (Screen falls back to the debug level).
    static bool ScreenWanted();
    static bool RemoteWanted();

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Parses "debug", "info", "warning"/"warn", "error", "off"; nullopt-like false on junk.
    static bool ParseLevel(std::string_view name, LogLevel& out);

    // On-screen developer log (Logger.LogUI installs itself here).
    using ScreenSink = std::function<void(const std::string&)>;
    static void SetScreenSink(ScreenSink sink);
    static void Screen(const std::string& text);

    // Remote log (APP.SendLog installs itself here); type 0 = Log, 1 = Error.
    using RemoteSink = std::function<void(const std::string&, int)>;
    static void SetRemoteSink(RemoteSink sink);
    static void Remote(const std::string& text, int type);

    // Every debug-log line, whatever the level filter, is also handed to the listeners.
    // Tests use this to see what was logged. Returns an id for RemoveListener.
    using Listener = std::function<void(LogLevel, const std::string&)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};
