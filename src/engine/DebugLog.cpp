#include "engine/DebugLog.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Sinks {
    std::mutex lock;  // guards the fields below
    DebugLog::ScreenSink screen;
    DebugLog::RemoteSink remote;
    std::map<int, DebugLog::Listener> listeners;
    // Listeners are called outside the lock; this counts, per listener, the calls under way, so
    // RemoveListener can wait for them before its owner goes away.
    std::map<int, int> calling;
    std::condition_variable callsDone;
    int nextId = 1;
};

// How many listener calls this thread is inside: a listener that removes one while it runs
// must not wait for itself.
thread_local int tCallingListeners = 0;

Sinks& GetSinks() {
    static Sinks* s = new Sinks();  // never destroyed: late worker threads may still log
    return *s;
}

std::atomic<LogLevel> gLevel{LogLevel::Info};
// Mirrors of the sinks' state, read without the lock on every line: a line nobody takes costs
// no lock and no copy.
std::atomic<int> gListenerCount{0};
std::atomic<bool> gHasScreen{false};
std::atomic<bool> gHasRemote{false};

bool PassesLevel(LogLevel level) {
    return level != LogLevel::Off && level >= gLevel.load(std::memory_order_relaxed);
}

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
    if (PassesLevel(level)) Logger().log(ToSpd(level), "{}", text);
    if (gListenerCount.load(std::memory_order_acquire) == 0) return;
    Sinks& s = GetSinks();
    std::map<int, Listener> listeners;
    {
        std::scoped_lock lock(s.lock);
        if (s.listeners.empty()) return;
        listeners = s.listeners;
        for (auto& [id, l] : listeners) ++s.calling[id];
    }
    struct Done {  // also when a listener throws
        Sinks& s;
        const std::map<int, Listener>& called;
        ~Done() {
            --tCallingListeners;
            std::scoped_lock lock(s.lock);
            for (auto& [id, l] : called)
                if (--s.calling[id] == 0) s.calling.erase(id);
            s.callsDone.notify_all();
        }
    };
    std::string copy(text);
    ++tCallingListeners;
    Done done{s, listeners};
    for (auto& [id, l] : listeners) l(level, copy);
}

bool DebugLog::Wants(LogLevel level) {
    return PassesLevel(level) || gListenerCount.load(std::memory_order_acquire) != 0;
}

bool DebugLog::ScreenWanted() {
    return gHasScreen.load(std::memory_order_acquire) || Wants(LogLevel::Debug);
}

bool DebugLog::RemoteWanted() {
    return gHasRemote.load(std::memory_order_acquire);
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
    gHasScreen.store(static_cast<bool>(s.screen), std::memory_order_release);
}

void DebugLog::Screen(const std::string& text) {
    if (!gHasScreen.load(std::memory_order_acquire)) {
        Write(LogLevel::Debug, text);
        return;
    }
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
    gHasRemote.store(static_cast<bool>(s.remote), std::memory_order_release);
}

void DebugLog::Remote(const std::string& text, int type) {
    if (!gHasRemote.load(std::memory_order_acquire)) return;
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
    gListenerCount.store(static_cast<int>(s.listeners.size()), std::memory_order_release);
    return id;
}

void DebugLog::RemoveListener(int id) {
    Sinks& s = GetSinks();
    std::unique_lock lock(s.lock);
    s.listeners.erase(id);
    // A line another thread is handing to this listener right now finishes first: the
    // listener's owner is usually destroyed right after this returns.
    if (tCallingListeners == 0) s.callsDone.wait(lock, [&] { return s.calling.count(id) == 0; });
    gListenerCount.store(static_cast<int>(s.listeners.size()), std::memory_order_release);
}
