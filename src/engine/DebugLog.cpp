#include "engine/DebugLog.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Sinks {
    std::mutex lock;  // guards the three fields below
    DebugLog::ScreenSink screen;
    DebugLog::RemoteSink remote;
    std::map<int, DebugLog::Listener> listeners;
    int nextId = 1;
};

Sinks& GetSinks() {
    static Sinks* s = new Sinks();  // never destroyed: late worker threads may still log
    return *s;
}

std::atomic<LogLevel> gLevel{LogLevel::Info};

spdlog::logger& Logger() {
    // Never destroyed and kept out of spdlog's registry (which static destruction tears down):
    // worker threads still finishing a request while the process exits may log.
    static spdlog::logger* logger = [] {
        auto* l = new spdlog::logger("quiz", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::trace);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: break;
    }
    return spdlog::level::off;
}

}  // namespace

void DebugLog::Write(LogLevel level, std::string_view text) {
    if (level >= gLevel.load(std::memory_order_relaxed) && level != LogLevel::Off) {
        Logger().log(ToSpd(level), "{}", text);
    }
    Sinks& s = GetSinks();
    std::map<int, Listener> listeners;
    {
        std::scoped_lock lock(s.lock);
        if (s.listeners.empty()) return;
        listeners = s.listeners;
    }
    std::string copy(text);
    for (auto& [id, l] : listeners) l(level, copy);
}

void DebugLog::SetLevel(LogLevel level) { gLevel.store(level); }
LogLevel DebugLog::Level() { return gLevel.load(); }

bool DebugLog::ParseLevel(std::string_view name, LogLevel& out) {
    if (name == "debug" || name == "trace") out = LogLevel::Debug;
    else if (name == "info") out = LogLevel::Info;
    else if (name == "warning" || name == "warn") out = LogLevel::Warning;
    else if (name == "error") out = LogLevel::Error;
    else if (name == "off") out = LogLevel::Off;
    else return false;
    return true;
}

void DebugLog::SetScreenSink(ScreenSink sink) {
    Sinks& s = GetSinks();
    std::scoped_lock lock(s.lock);
    s.screen = std::move(sink);
}

void DebugLog::Screen(const std::string& text) {
    ScreenSink sink;
    {
        Sinks& s = GetSinks();
        std::scoped_lock lock(s.lock);
        sink = s.screen;
    }
    if (sink) sink(text);
    else Write(LogLevel::Debug, text);
}

void DebugLog::SetRemoteSink(RemoteSink sink) {
    Sinks& s = GetSinks();
    std::scoped_lock lock(s.lock);
    s.remote = std::move(sink);
}

void DebugLog::Remote(const std::string& text, int type) {
    RemoteSink sink;
    {
        Sinks& s = GetSinks();
        std::scoped_lock lock(s.lock);
        sink = s.remote;
    }
    if (sink) sink(text, type);
}

int DebugLog::AddListener(Listener listener) {
    Sinks& s = GetSinks();
    std::scoped_lock lock(s.lock);
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void DebugLog::RemoveListener(int id) {
    Sinks& s = GetSinks();
    std::scoped_lock lock(s.lock);
    s.listeners.erase(id);
}
