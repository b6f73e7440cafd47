/*
 * Carries a byte stream over one TCP connection: asio resolves, connects and owns the socket,
 * while reads and writes go straight to the descriptor in fd_. Open must succeed before Read or
 * Write, which otherwise throw NotOpen. Close shuts the stream down but keeps the descriptor until
 * destruction, so a thread woken from recv still holds a valid number.
 */
#include "rpc/TSocket.h"

#include <sys/socket.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cerrno>
#include <cstring>

#include "rpc/RpcErrors.h"

namespace {
asio::io_context& SocketContext() {
    static auto* ctx = new asio::io_context();  // sockets only; blocking calls need no running loop
    return *ctx;
}
}  // namespace

struct TSocket::Impl {
    std::unique_ptr<asio::ip::tcp::socket> socket;
};

TSocket::TSocket(std::string host, std::int32_t port)
    : host_(std::move(host)), port_(port), impl_(std::make_unique<Impl>()) {}

TSocket::~TSocket() {
    if (impl_->socket) {
        asio::error_code ignored;
        impl_->socket->close(ignored);
    }
}

bool TSocket::IsOpen() {
    return impl_->socket && !closed_.load() && !peerClosed_.load();
}

// The new socket stays local until it is connected and configured, so a throw from resolve,
// connect or set_option closes it and leaves impl_->socket as it was.
void TSocket::Open() {
    if (IsOpen())
        throw TTransportException(TTransportException::Kind::AlreadyOpen, "Socket already connected");
    if (host_.empty()) throw TTransportException(TTransportException::Kind::NotOpen, "Cannot open null host");
    if (port_ <= 0) throw TTransportException(TTransportException::Kind::NotOpen, "Cannot open without port");
    asio::ip::tcp::resolver resolver(SocketContext());
    auto endpoints = resolver.resolve(host_, std::to_string(port_));
    auto s = std::make_unique<asio::ip::tcp::socket>(SocketContext());
    asio::connect(*s, endpoints);
    s->set_option(asio::ip::tcp::no_delay(true));
    fd_ = s->native_handle();
    impl_->socket = std::move(s);
}

void TSocket::Close() {
    if (!impl_->socket || closed_.exchange(true)) return;
    ::shutdown(fd_, SHUT_RDWR);
}

int TSocket::Read(std::uint8_t* buf, int off, int len) {
    if (!impl_->socket || closed_.load())
        throw TTransportException(TTransportException::Kind::NotOpen, "Socket is closed");
    ssize_t n;
    do {
        n = ::recv(fd_, buf + off, static_cast<std::size_t>(len), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw TTransportException(TTransportException::Kind::Unknown,
                                  std::string("recv: ") + std::strerror(errno));
    // recv also returns 0 when asked for 0 bytes, so the end of the stream is recorded just for
    // len above 0.
    if (n == 0 && len > 0) peerClosed_.store(true);
    return static_cast<int>(n);
}

void TSocket::Write(const std::uint8_t* buf, int off, int len) {
    if (!impl_->socket || closed_.load())
        throw TTransportException(TTransportException::Kind::NotOpen, "Socket is closed");
    std::size_t done = 0;
    // send may take part of the data: with len 10 and a first result of 4, done becomes 4 and the
    // next call sends 6 bytes from off + 4.
    while (done < static_cast<std::size_t>(len)) {
        // MSG_NOSIGNAL makes a broken connection an EPIPE error here instead of a SIGPIPE, which
        // by default ends the process.
        ssize_t n = ::send(fd_, buf + off + done, static_cast<std::size_t>(len) - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw TTransportException(TTransportException::Kind::Unknown,
                                      std::string("send: ") + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}
