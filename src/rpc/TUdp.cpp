/*
 * Sends and receives datagrams through one UDP socket connected to a fixed peer. The constructor
 * creates the socket, and Open connects it, which also gives it a local port. Write sends one
 * datagram per call, while Read hands out slices of the last received datagram and blocks for
 * another when the rest is too short. Read state is guarded by readLock_, which Write and Close do
 * not take, so neither waits for a blocked receive.
 */
#include "rpc/TUdp.h"

#include <sys/socket.h>

#include <asio/io_context.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/udp.hpp>
#include <cerrno>
#include <cstring>

#include "engine/DebugLog.h"
#include "rpc/RpcErrors.h"

namespace {
// The context is never deleted, so sockets destroyed late in process exit still have a live one
// behind them.
asio::io_context& SocketContext() {
    static auto* ctx = new asio::io_context();  // sockets only; blocking calls need no running loop
    return *ctx;
}
}  // namespace

struct TUdp::Impl {
    asio::ip::udp::endpoint ep;
    std::unique_ptr<asio::ip::udp::socket> client;
    std::atomic<bool> closed{false};
};

TUdp::TUdp(std::string host, std::int32_t port)
    : host_(std::move(host)),
      port_(port),
      impl_(std::make_unique<Impl>()),
      receiveArea_(new std::uint8_t[kReceiveBufferSize]) {
    // make_address parses numeric addresses without any name lookup and throws on other text, so
    // that failure leaves the constructor, unlike the socket errors InitSocket catches.
    impl_->ep = asio::ip::udp::endpoint(asio::ip::make_address(host_), static_cast<unsigned short>(port_));
    InitSocket();
}

TUdp::~TUdp() {
    if (impl_->client) {
        asio::error_code ignored;
        impl_->client->close(ignored);
    }
}

// Errors are logged and not passed on: client stays null, and Open uses that to try once more
// before it throws NotOpen.
void TUdp::InitSocket() {
    try {
        auto s = std::make_unique<asio::ip::udp::socket>(SocketContext());
        s->open(impl_->ep.protocol());
        // At least a full datagram, never below the system default: a burst of replies must not
        // be dropped by the kernel.
        asio::socket_base::receive_buffer_size current;
        s->get_option(current);
        // The buffer is raised but never lowered: a current value of 8192 becomes 65536, while
        // 212992 is left alone.
        if (current.value() < kReceiveBufferSize)
            s->set_option(asio::socket_base::receive_buffer_size(kReceiveBufferSize));
        fd_ = s->native_handle();
        impl_->client = std::move(s);
    } catch (const std::exception& e) {
        DebugLog::LogError(std::string("InitSocket:") + e.what());
        DebugLog::Remote(std::string("InitSocket:") + e.what(), 0);
    }
}

void TUdp::Open() {
    if (IsOpen())
        throw TTransportException(TTransportException::Kind::AlreadyOpen, "Socket already connected");
    if (host_.empty()) throw TTransportException(TTransportException::Kind::NotOpen, "Cannot open null host");
    if (port_ <= 0) throw TTransportException(TTransportException::Kind::NotOpen, "Cannot open without port");
    if (!impl_->client) InitSocket();
    if (!impl_->client) throw TTransportException(TTransportException::Kind::NotOpen, "Cannot open socket");
    impl_->client->connect(impl_->ep);  // fixes the peer; nothing is sent
}

void TUdp::Write(const std::uint8_t* buf, int off, int len) {
    if (off != 0) throw TTransportException(TTransportException::Kind::Unknown, "off must to be 0！");
    if (!impl_->client || impl_->closed.load())
        throw TTransportException(TTransportException::Kind::NotOpen, "Socket is closed");
    // No loop is needed as in a stream: a datagram is sent whole or the call fails.
    ssize_t n = ::send(fd_, buf, static_cast<std::size_t>(len), MSG_NOSIGNAL);
    if (n < 0)
        throw TTransportException(TTransportException::Kind::Unknown,
                                  std::string("send: ") + std::strerror(errno));
}

// The caller must hold readLock_. Clearing hasDatagram_ first means that a throw leaves no old
// bytes to be served by a later Read.
void TUdp::ReceiveDatagram() {
    hasDatagram_ = false;
    if (!impl_->client) throw TTransportException(TTransportException::Kind::NotOpen, "Socket is closed");
    ssize_t n;
    do {
        n = ::recv(fd_, receiveArea_.get(), kReceiveBufferSize, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw TTransportException(TTransportException::Kind::Unknown,
                                  std::string("recv: ") + std::strerror(errno));
    // Close wakes recv through shutdown, which can look like an empty datagram, so closed is
    // checked before the result is accepted.
    if (impl_->closed.load())
        throw TTransportException(TTransportException::Kind::NotOpen, "Socket is closed");
    // Served in place: the next receive, which overwrites the area, comes only once the reads
    // have moved past this datagram.
    readPos_ = 0;
    readEnd_ = static_cast<int>(n);
    hasDatagram_ = true;
}

int TUdp::Read(std::uint8_t* buf, int off, int len) {
    std::scoped_lock lock(readLock_);
    // With 10 bytes left, a read of 4 leaves 6; a following read of 8 drops those 6 and receives
    // again. A read never spans two datagrams.
    if (!hasDatagram_ || !(readEnd_ - readPos_ >= len && readEnd_ - readPos_ >= 1)) {
        // What is left of this datagram cannot serve the read: drop it, serve the next one.
        ReceiveDatagram();
    }
    // The fresh datagram may still be shorter than len; that throws rather than returning a
    // partial count.
    if (len < 0 || readEnd_ - readPos_ < len) throw IndexOutOfRangeException();
    if (len > 0) std::memcpy(buf + off, receiveArea_.get() + readPos_, static_cast<std::size_t>(len));
    readPos_ += len;
    return len;
}

std::int64_t TUdp::ReadLimit() {
    std::scoped_lock lock(readLock_);
    // After 30 bytes of a 100-byte datagram are read, the limit is 70.
    return hasDatagram_ ? readEnd_ - readPos_ : 0;
}

void TUdp::DiscardPending() {
    std::scoped_lock lock(readLock_);
    hasDatagram_ = false;
}

void TUdp::Close() {
    // exchange lets one caller through to shutdown. Taking readLock_ here would block, since a
    // waiting Read holds it during recv.
    if (!impl_->client || impl_->closed.exchange(true)) return;
    ::shutdown(fd_, SHUT_RDWR);
}

int TUdp::LocalPort() const {
    if (!impl_->client) return 0;
    asio::error_code ec;
    auto ep = impl_->client->local_endpoint(ec);
    return ec ? 0 : ep.port();
}
