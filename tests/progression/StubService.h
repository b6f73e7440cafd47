#pragma once
// A small player service for the screen tests: an HTTP server on 127.0.0.1 that answers each
// request with the body `answer(method, path, body)` returns and records every request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StubService {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };
    using Answer = std::function<std::string(const Request&)>;

    explicit StubService(Answer answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~StubService() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    StubService(const StubService&) = delete;
    StubService& operator=(const StubService&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> Requests() const {
        std::scoped_lock lock(mu_);
        return requests_;
    }
    // Requests whose path starts with `prefix`.
    std::vector<Request> To(const std::string& prefix) const {
        std::vector<Request> out;
        for (auto& r : Requests())
            if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

  private:
    void Run() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string raw;
            char buf[4096];
            std::size_t want = std::string::npos;
            while (want == std::string::npos || raw.size() < want) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                raw.append(buf, static_cast<std::size_t>(n));
                auto end = raw.find("\r\n\r\n");
                if (want == std::string::npos && end != std::string::npos) {
                    std::size_t body = 0;
                    auto cl = raw.find("Content-Length: ");
                    if (cl == std::string::npos) cl = raw.find("content-length: ");
                    if (cl != std::string::npos && cl < end) body = std::stoul(raw.substr(cl + 16));
                    want = end + 4 + body;
                }
            }
            Request r;
            auto sp1 = raw.find(' ');
            auto sp2 = raw.find(' ', sp1 + 1);
            if (sp1 != std::string::npos && sp2 != std::string::npos) {
                r.method = raw.substr(0, sp1);
                r.path = raw.substr(sp1 + 1, sp2 - sp1 - 1);
            }
            auto end = raw.find("\r\n\r\n");
            if (end != std::string::npos) r.body = raw.substr(end + 4);
            const std::string body = answer_(r);
            {
                std::scoped_lock lock(mu_);
                requests_.push_back(r);
            }
            const std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            ::send(c, response.data(), response.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    Answer answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mu_;  // guards requests_
    std::vector<Request> requests_;
};
