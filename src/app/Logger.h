#pragma once
// The on-screen developer log and the typed debug-log lines. Any thread.
// The on-screen text keeps only its last 256 KiB (cut at a line start), so a long session
// cannot grow it without bound.
#include <atomic>
#include <cstddef>
#include <source_location>
#include <string>

#include <fmt/format.h>

class Logger {
  public:
    static constexpr std::size_t kMaxText = 256 * 1024;
    static inline std::atomic<bool> EnableLogger{true};

    // Appends a line break and `message` to the on-screen text.
    static void LogUI(const std::string& message);
    // A copy of the on-screen text (control channel, developer panel).
    static std::string Text();
    // Test use: empties the on-screen text.
    static void Clear();
    // Makes DebugLog::Screen (code below the application layer) write here.
    static void InstallScreenSink();

    // "   Log:---->   Type:[ T ]--->  Method:[ M ]--->  Message:[ message ]" to the debug log.
    static void Log(const std::string& message, std::source_location where = std::source_location::current());
    static void LogError(const std::string& message,
                         std::source_location where = std::source_location::current());
    static void LogWarning(const std::string& message,
                           std::source_location where = std::source_location::current());
    // The same line at debug level: traces of normal play (room lists, every answer's order),
    // kept in the log file but not on the console.
    static void LogDebug(const std::string& message,
                         std::source_location where = std::source_location::current());

    // Formatted variants: `{0}`-style positional arguments (fmt), caller noted as above.
    struct FormatAt {
        FormatAt(const char* text, std::source_location at = std::source_location::current())
            : format(text), where(at) {}
        const char* format;
        std::source_location where;
    };
    template <class... Args>
    static void LogFormat(FormatAt f, const Args&... args) {
        if (EnableLogger) Log(Expand(f.format, args...), f.where);
    }
    template <class... Args>
    static void LogErrorFormat(FormatAt f, const Args&... args) {
        if (EnableLogger) LogError(Expand(f.format, args...), f.where);
    }
    template <class... Args>
    static void LogWarningFormat(FormatAt f, const Args&... args) {
        if (EnableLogger) LogWarning(Expand(f.format, args...), f.where);
    }

    // The calling type and method named by a function signature ("void Foo::Bar(int)").
    static void SplitFunctionName(const char* signature, std::string& type, std::string& method);
    static std::string Format(const char* kind, const std::string& message,
                              const std::source_location& where);

  private:
    // A bad format gives the format text itself rather than an exception at the call site.
    template <class... Args>
    static std::string Expand(const char* format, const Args&... args) {
        try {
            return fmt::format(fmt::runtime(format), args...);
        } catch (const fmt::format_error&) {
            return format;
        }
    }
};
