/*
 * Serves line-based JSON requests over loopback TCP. Start binds the socket and launches
 * AcceptLoop, which gives each peer a thread running Serve; Serve cuts the byte stream into lines,
 * and Answer passes each to the main thread through OnMainThread and blocks for the reply.
 * Requests on one connection are therefore answered in order, while separate connections wait
 * independently. Blocking waits are cut into short polls so that stopping_ is noticed, and Stop
 * relies on this to join the threads before it closes their sockets.
 */
#include "control/ControlChannel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/DebugLog.h"
#include "engine/Engine.h"

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPollMs = 50;  // how often blocked threads look at the stop flag

void CloseFd(int fd) {
    if (fd >= 0) ::close(fd);
}

// A send may take only part of the data, so this loops until all is out. MSG_NOSIGNAL turns a
// vanished peer into a false return instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ControlChannel::~ControlChannel() {
    Stop();
}

bool ControlChannel::IsLoopback(const std::string& host) {
    if (host == "localhost") return true;
    in_addr addr{};
    if (::inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
    return (ntohl(addr.s_addr) >> 24) == 127;
}

bool ControlChannel::ParseAddress(const std::string& text, std::string& host, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string portText = text.substr(colon + 1);
    int value = -1;
    auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (portText.empty() || ec != std::errc() || ptr != portText.data() + portText.size()) return false;
    if (value < 0 || value > 65535) return false;
    host = text.substr(0, colon);
    port = value;
    return true;
}

bool ControlChannel::Start(const std::string& host, int port) {
    if (running()) {
        DebugLog::LogError("control: already listening on port " + std::to_string(port_.load()));
        return false;
    }
    if (!IsLoopback(host)) {
        DebugLog::LogError("control: refusing " + host + ": the control channel listens on loopback only");
        return false;
    }
    if (port < 0 || port > 65535) {
        DebugLog::LogError("control: bad port " + std::to_string(port));
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        DebugLog::LogError(std::string("control: socket: ") + std::strerror(errno));
        return false;
    }
    // Lets a restarted client bind the same port while old connections on it are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &addr.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        DebugLog::LogError("control: cannot listen on " + host + ":" + std::to_string(port) + ": " +
                           std::strerror(errno));
        CloseFd(fd);
        return false;
    }
    // With port 0 the system chose the number, so it is read back from the bound socket.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    stopping_ = false;
    // Must be set before the thread starts, because AcceptLoop reads it once on entry.
    listenFd_ = fd;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    DebugLog::Log("control: listening on " + host + ":" + std::to_string(port_.load()));
    return true;
}

// Does nothing when not started or already stopped. The accept thread is joined first: after that
// nobody else adds or reaps connections, and its copy of the listening descriptor is no longer in
// use when that is closed.
void ControlChannel::Stop() {
    if (!acceptThread_.joinable() && listenFd_.load() < 0) return;
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    CloseFd(listenFd_.exchange(-1));
    std::vector<Conn> conns;
    {
        std::scoped_lock lock(connLock_);
        conns.swap(conns_);
    }
    for (Conn& c : conns) {
        ::shutdown(c.fd, SHUT_RDWR);
        // The shutdown above wakes a thread blocked on its socket. The descriptor is closed only
        // after the join, so its number cannot be reused while Serve still holds it.
        if (c.thread.joinable()) c.thread.join();
        CloseFd(c.fd);
    }
    port_ = 0;
}

void ControlChannel::AcceptLoop() {
    const int lfd = listenFd_.load();
    while (!stopping_) {
        pollfd p{lfd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        {
            // Join connections that ended, so a long session does not collect threads.
            std::scoped_lock lock(connLock_);
            // Runs on every pass, including poll time-outs, so ended connections are reaped even
            // when no new peer arrives. The join is short because done is the last thing the
            // thread sets.
            for (auto it = conns_.begin(); it != conns_.end();) {
                if (*it->done) {
                    it->thread.join();
                    CloseFd(it->fd);
                    it = conns_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (ready <= 0) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int cfd = ::accept4(lfd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (cfd < 0) continue;
        // Bound to loopback, so only local peers can connect; check anyway.
        if (peer.sin_family != AF_INET || (ntohl(peer.sin_addr.s_addr) >> 24) != 127) {
            DebugLog::LogWarning("control: dropped a connection from outside the loopback network");
            CloseFd(cfd);
            continue;
        }
        // Held by shared pointer so the flag keeps its address when conns_ grows or erases and
        // moves its elements.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::scoped_lock lock(connLock_);
        conns_.push_back({cfd, std::thread([this, cfd, done] {
                              Serve(cfd);
                              *done = true;
                          }),
                          done});
    }
}

// Returning ends the connection; the descriptor is left for AcceptLoop or Stop to close.
void ControlChannel::Serve(int fd) {
    std::string buffer;
    char chunk[4096];
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // peer closed
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t start = 0;
        // One recv may bring several requests or only part of one: "a\nb\nc" answers a and b and
        // keeps c for the next read.
        for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = buffer.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            if (!SendAll(fd, Answer(line) + "\n")) return;
        }
        buffer.erase(0, start);
        // Only an unfinished line is left here, so this bounds what a peer that never sends a
        // newline can make the buffer hold.
        if (buffer.size() > kMaxLine) {
            SendAll(fd,
                    ControlRequests::Error("request line longer than " + std::to_string(kMaxLine) + " bytes")
                            .dump() +
                        "\n");
            return;
        }
    }
}

namespace {

// Runs `fn` on the main thread at the start of the next frame and waits for its answer until
// `deadline` (or until the channel stops).
std::optional<json> OnMainThread(std::function<json()> fn, Clock::time_point deadline,
                                 const std::atomic<bool>& stopping) {
    // Shared with the queued lambda, which may still run after this call has timed out. Giving up
    // does not cancel the request, so fn must own what it captures.
    auto promise = std::make_shared<std::promise<json>>();
    std::future<json> answer = promise->get_future();
    Engine::Ins().RunOnMainThread([promise, fn = std::move(fn)] {
        json out;
        try {
            out = fn();
        } catch (const json::exception& e) {
            // A field of the wrong type in the request.
            out = ControlRequests::Error(std::string("bad request: ") + e.what());
        }
        promise->set_value(std::move(out));
    });
    // Waits in 50 ms slices, so a deadline or a stop is noticed up to about one slice late.
    while (answer.wait_for(std::chrono::milliseconds(kPollMs)) != std::future_status::ready) {
        if (stopping || Clock::now() >= deadline) return std::nullopt;
    }
    return answer.get();
}

}  // namespace

std::string ControlChannel::Answer(const std::string& line) {
    json req = json::parse(line, nullptr, false);
    // Parsing runs with exceptions off, so malformed text comes back as a discarded value.
    if (req.is_discarded() || !req.is_object())
        return ControlRequests::Error("bad request: not one JSON object").dump();
    const auto mainWait = std::chrono::milliseconds(kMainThreadWaitMs);
    const json noAnswer = ControlRequests::Error("the main thread did not answer (is the loop running?)");

    if (req.value("cmd", json()).is_string() && req["cmd"] == "wait_view") {
        if (!req.contains("view")) return ControlRequests::Error("missing \"view\"").dump();
        // A value that is not a boolean counts as true, that is, waiting for the view to open.
        const bool wantOpen = req.value("open", json(true)).is_boolean() ? req.value("open", true) : true;
        // Stays at 5 seconds unless a number is given, which is clamped to 0 through 10 minutes.
        // At 0 the view is still checked once.
        long long timeoutMs = 5000;
        if (auto t = req.find("timeout_ms"); t != req.end() && t->is_number())
            timeoutMs = std::clamp<long long>(t->get<long long>(), 0, 600000);
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const json view = req["view"];
        // One check per frame: each check is queued for the next frame.
        for (;;) {
            // Each check gets at least the full main-thread wait: with a 200 ms time-out, one slow
            // frame does not turn into a "did not answer" error.
            std::optional<json> check =
                OnMainThread([view, wantOpen] { return ControlRequests::CheckView(view, wantOpen); },
                             std::max(deadline, Clock::now() + mainWait), stopping_);
            if (!check) return noAnswer.dump();
            if (!check->value("ok", false)) return check->dump();
            // Tested before the deadline, so a condition met on the last check still succeeds. A
            // check that itself failed has already been returned unchanged, without retrying.
            if (check->value("holds", false)) return json{{"ok", true}, {"open", wantOpen}}.dump();
            if (Clock::now() >= deadline || stopping_) {
                const std::string name = view.is_string() ? view.get<std::string>() : view.dump();
                return ControlRequests::Error("timed out after " + std::to_string(timeoutMs) + " ms: view " +
                                              name + (wantOpen ? " is not open" : " is still open"))
                    .dump();
            }
        }
    }

    // Everything else, including a missing or unknown cmd, goes to Handle. The request is captured
    // by copy because the task can outlive this call.
    std::optional<json> out =
        OnMainThread([req] { return ControlRequests::Handle(req); }, Clock::now() + mainWait, stopping_);
    return out ? out->dump() : noAnswer.dump();
}
