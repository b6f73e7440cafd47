#pragma once
// The on-screen developer log and the typed debug-log lines. Any thread.
// The on-screen text keeps only its last 256 KiB (cut at a line start), so a long session
// cannot grow it without bound.
#include <atomic>
#include <cstddef>
#include <source_location>
#include <string>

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

    // The calling type and method named by a function signature ("void Foo::Bar(int)").
    static void SplitFunctionName(const char* signature, std::string& type, std::string& method);
    static std::string Format(const char* kind, const std::string& message,
                              const std::source_location& where);
};
