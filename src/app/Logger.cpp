/*
 * Keeps a bounded on-screen text behind a mutex and builds debug-log lines that name the calling
 * type and method. LogUI feeds the text, directly or as the DebugLog screen sink. EnableLogger
 * gates what is added, while Text and Clear work regardless of it.
 */
#include "app/Logger.h"

#include <mutex>
#include <string_view>

#include <fmt/format.h>

#include "engine/DebugLog.h"

namespace {

struct ScreenText {
    std::mutex lock;  // guards text
    std::string text;
};

ScreenText& Screen() {
    static ScreenText* s = new ScreenText();  // never destroyed: network threads may still log
    return *s;
}

}  // namespace

void Logger::LogUI(const std::string& message) {
    if (!EnableLogger.load(std::memory_order_relaxed)) return;
    ScreenText& s = Screen();
    std::scoped_lock lock(s.lock);
    s.text.push_back('\n');
    s.text.append(message);
    if (s.text.size() > kMaxText) {
        // Drop the oldest lines; keep the cut at a line start.
        std::size_t cut = s.text.size() - kMaxText;
        std::size_t nl = s.text.find('\n', cut);
        // With 262154 characters the cut is 10; if the next line break is at 40, the first 40
        // characters go and the text starts with that break. A last line longer than the limit has
        // no later break and is cut in the middle.
        s.text.erase(0, nl == std::string::npos ? cut : nl);
    }
}

std::string Logger::Text() {
    ScreenText& s = Screen();
    std::scoped_lock lock(s.lock);
    return s.text;
}

void Logger::Clear() {
    ScreenText& s = Screen();
    std::scoped_lock lock(s.lock);
    s.text.clear();
}

void Logger::InstallScreenSink() {
    DebugLog::SetScreenSink([](const std::string& line) { LogUI(line); });
}

// For "void a::Foo::Bar(int)" the steps leave "void a::Foo::Bar", then "a::Foo::Bar", giving type
// "Foo" and method "Bar". Parameters go first because they can contain spaces and "::" themselves.
// A plain function gets an empty type, and a null signature leaves both results empty.
void Logger::SplitFunctionName(const char* signature, std::string& type, std::string& method) {
    std::string_view sig(signature ? signature : "");
    // Cut the parameter list, then the return type.
    if (auto paren = sig.find('('); paren != std::string_view::npos) sig = sig.substr(0, paren);
    if (auto space = sig.rfind(' '); space != std::string_view::npos) sig = sig.substr(space + 1);
    if (auto colons = sig.rfind("::"); colons != std::string_view::npos) {
        method = std::string(sig.substr(colons + 2));
        std::string_view scope = sig.substr(0, colons);
        if (auto outer = scope.rfind("::"); outer != std::string_view::npos) scope = scope.substr(outer + 2);
        type = std::string(scope);
    } else {
        type.clear();
        method = std::string(sig);
    }
}

std::string Logger::Format(const char* kind, const std::string& message, const std::source_location& where) {
    std::string type, method;
    SplitFunctionName(where.function_name(), type, method);
    return fmt::format("   {0}   Type:[ {1} ]--->  Method:[ {2} ]--->  Message:[ {3} ]", kind, type, method,
                       message);
}

void Logger::Log(const std::string& message, std::source_location where) {
    // Testing the flag first spares the signature split and formatting while logging is off.
    if (EnableLogger) DebugLog::Log(Format("Log:---->", message, where));
}

void Logger::LogError(const std::string& message, std::source_location where) {
    if (EnableLogger) DebugLog::LogError(Format("Error:---->", message, where));
}

void Logger::LogWarning(const std::string& message, std::source_location where) {
    if (EnableLogger) DebugLog::LogWarning(Format("Warning:---->", message, where));
}

void Logger::LogDebug(const std::string& message, std::source_location where) {
    if (EnableLogger) DebugLog::LogDebug(Format("Log:---->", message, where));
}
