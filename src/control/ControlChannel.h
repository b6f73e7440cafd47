#pragma once
// The automation channel (`--control 127.0.0.1:PORT`): a TCP listener on a loopback address
// taking one JSON object per line and answering one per line. A small accept thread and one
// thread per connection read the requests; each request runs on the main thread between
// frames (Engine::RunOnMainThread) and its connection thread waits for the answer. wait_view
// re-checks once per frame until its condition holds or its time-out passes, so it never holds
// a frame. Start, Stop and port: the thread that owns the channel (the composition root).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/ControlRequests.h"

class ControlChannel {
  public:
    // Longest request line accepted; a longer one is answered with an error and the connection
    // is closed.
    static constexpr std::size_t kMaxLine = 64 * 1024;
    // How long a request waits for the main thread before it is answered with an error.
    static constexpr int kMainThreadWaitMs = 10000;

    ControlChannel() = default;
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Listens on host:port (port 0 picks a free one). Refuses (false, logged) any address that
    // is not an IPv4 loopback address ("127.x.y.z" or "localhost").
    bool Start(const std::string& host, int port);
    // Closes the listener and every connection and joins their threads.
    void Stop();
    // The port actually bound; 0 when not listening.
    int port() const { return port_.load(); }
    bool running() const { return listenFd_.load() >= 0; }

    // "127.0.0.1:6200" -> host and port; false on anything else.
    static bool ParseAddress(const std::string& text, std::string& host, int& port);
    static bool IsLoopback(const std::string& host);

    // Answers one request line; runs on a connection thread (hands the work to the main thread).
    std::string Answer(const std::string& line);

    // Hook setters, forwarded to ControlRequests.
    static void SetPlayerProvider(ControlRequests::Provider p) {
        ControlRequests::SetPlayerProvider(std::move(p));
    }
    static void SetAnalyticsProvider(ControlRequests::Provider p) {
        ControlRequests::SetAnalyticsProvider(std::move(p));
    }
    static void SetScreenshotHandler(ControlRequests::ScreenshotFn fn) {
        ControlRequests::SetScreenshotHandler(std::move(fn));
    }

  private:
    void AcceptLoop();
    void Serve(int fd);

    std::atomic<int> listenFd_{-1};
    std::atomic<int> port_{0};
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex connLock_;  // guards conns_
    struct Conn {
        int fd;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set by the connection thread as it ends
    };
    std::vector<Conn> conns_;
};
