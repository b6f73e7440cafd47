#pragma once
// Warnings about refused input, at most one line per cause per interval: the first refusal of a
// cause is logged at once with its detail, later ones within the interval are only counted and
// summed up in one line when the interval is over (on the next refusal of that cause or on
// Flush). A flood of bad datagrams therefore costs a few lines, not one per datagram.
// One thread only (the game server's io thread).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class RefusalLog {
  public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::string&)>;

    explicit RefusalLog(std::chrono::milliseconds interval = std::chrono::seconds(10), Sink sink = nullptr);

    // One refusal of `cause` (a fixed text: the key), with what tells this one apart.
    void Note(const std::string& cause, const std::string& detail, Clock::time_point now = Clock::now());
    // Writes the counts of every interval that is over.
    void Flush(Clock::time_point now = Clock::now());

  private:
    struct Window {
        Clock::time_point start;
        std::uint64_t suppressed = 0;
    };
    void Summarise(const std::string& cause, Window& w);

    std::chrono::milliseconds interval_;
    Sink sink_;
    std::map<std::string, Window> windows_;
};
