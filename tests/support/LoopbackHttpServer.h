#pragma once
// An HTTP listener on 127.0.0.1 (a free port) that serves one connection at a time: it reads a
// whole request (headers and the body its Content-Length announces), hands the raw bytes to
// `respond`, sends back the bytes that returns and closes the connection. The handler runs on
// the listener's thread; declare the listener after the fields the handler uses, so it stops
// first.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

class LoopbackHttpServer {
  public:
    using Respond = std::function<std::string(const std::string& rawRequest)>;

    explicit LoopbackHttpServer(Respond respond) : respond_(std::move(respond)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackHttpServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // A whole "200 OK" answer carrying `body` as JSON.
    static std::string JsonAnswer(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

  private:
    void Run() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;  // the listener was shut down
            const std::string response = respond_(ReadRequest(c));
            ::send(c, response.data(), response.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    static std::string ReadRequest(int c) {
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
        return raw;
    }

    Respond respond_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};
