/*
 * Listens on a free loopback port and sends the same prepared bytes to each client, one connection
 * at a time, on its own thread. The constructor has the port bound and listening before it
 * returns, so Url can be used at once. The destructor ends the thread before it closes the
 * listening socket.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 (port picked by the system) for web-request tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

// Answers every connection on 127.0.0.1 with one canned HTTP response.
class CannedHttp {
  public:
    explicit CannedHttp(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The address was bound with port 0, so the port the system picked has to be read back.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] {
            for (;;) {
                int c = ::accept(fd_, nullptr, nullptr);
                // The destructor's own connection arrives here with stop_ set; it is closed
                // without an answer and is not counted.
                if (c < 0 || stop_) {
                    if (c >= 0) ::close(c);
                    return;
                }
                char buf[4096];
                std::string req;
                // Headers may arrive in several pieces, so reading goes on until the blank line
                // that ends them. A request body is not waited for.
                while (req.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    req.append(buf, static_cast<std::size_t>(n));
                }
                // Counted before the answer is sent, so a client that has its response also finds
                // its request in the count.
                ++requests_;
                ::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~CannedHttp() {
        // Must be set before accept is woken, or the thread would treat the wake-up as a client
        // and go back to waiting.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        int c = ::socket(AF_INET, SOCK_STREAM, 0);  // wake accept
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::close(c);
        thread_.join();
        ::close(fd_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

  private:
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
