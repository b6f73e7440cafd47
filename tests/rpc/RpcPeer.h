/*
 * Gives the tests real loopback sockets and the helpers to build and take apart what travels over
 * them. A frame is wrapped in an envelope, a four-byte big-endian length in front of it; over UDP
 * one datagram must be exactly one envelope, while over TCP the length is read first and then that
 * many bytes. Both peers bind to a port picked by the system, so a test creates the peer first and
 * then points the client at its port. A UDP peer must have received something before it can send
 * without a port, and a TCP peer must accept before it can read or send.
 */
#pragma once
// Raw loopback peers standing in for the game server: they see and send exact bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "RpcTestUtil.h"
#include "rpc/RpcBody.h"
#include "rpc/StringHashCode.h"

// A frame as the server would write it.
inline Bytes MakeFrame(std::int32_t key, std::uint8_t type, std::int32_t seq, const Bytes& body) {
    RpcBody b;
    b.head.serviceMethodName = key;
    b.head.type = type;
    b.head.seqid = seq;
    b.head.makeToBinary();
    b.binary = body;
    return b.ToBinary();
}
// A 29-byte frame gets 00 00 00 1D in front and becomes 33 bytes.
inline Bytes Envelope(const Bytes& frame) {
    return Concat({BE32(static_cast<std::int32_t>(frame.size())), frame});
}

// Parses a received envelope into its frame (nullptr when it is not exactly one envelope).
inline std::shared_ptr<RpcBody> ParseEnvelope(const Bytes& datagram) {
    if (datagram.size() < 4) return nullptr;
    std::int32_t n = (datagram[0] << 24) | (datagram[1] << 16) | (datagram[2] << 8) | datagram[3];
    // The sign is tested first, because a negative length would turn into a huge unsigned number
    // in the cast.
    if (n < 0 || static_cast<std::size_t>(n) + 4 != datagram.size()) return nullptr;
    // Only a wrong length gives nullptr. A frame that is malformed inside, or empty, makes
    // FromBuffer throw instead.
    return RpcBody::FromBuffer(Bytes(datagram.begin() + 4, datagram.end()));
}

class UdpPeer {
  public:
    UdpPeer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        int big = 4 << 20;  // a slow test thread must not lose datagrams to a full buffer
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The address was bound with port 0, which lets the system choose a free one; getsockname
        // reads back which.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~UdpPeer() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    int Port() const { return port_; }

    // The next datagram within the deadline; remembers its sender for Send.
    std::optional<Bytes> Receive(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        // A time-out and a poll error look the same to the caller: no datagram.
        if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        // Larger than the biggest UDP payload over IPv4, so a datagram is not cut off.
        Bytes buf(65536);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return std::nullopt;
        client_ = from;
        haveClient_ = true;
        buf.resize(static_cast<std::size_t>(n));
        return buf;
    }
    // Waits for one datagram only. nullptr means either that nothing came or that the datagram was
    // not one envelope.
    std::shared_ptr<RpcBody> ReceiveFrame(int timeoutMs = 5000) {
        auto d = Receive(timeoutMs);
        return d ? ParseEnvelope(*d) : nullptr;
    }
    // Sends to the last sender, or to 127.0.0.1:port when given.
    void Send(const Bytes& datagram, int port = 0) {
        sockaddr_in to = client_;
        if (port != 0) {
            to = {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<std::uint16_t>(port));
        }
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The head carries type 2 and the same method key for every reply, so the sequence number is
    // what ties it to a call.
    void Reply(std::int32_t seq, const Bytes& body, int port = 0) {
        Send(Envelope(MakeFrame(StringHashCode("x"), 2, seq, body)), port);
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    sockaddr_in client_{};
    bool haveClient_ = false;
};

// A one-connection TCP server on 127.0.0.1.
class TcpPeer {
  public:
    TcpPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~TcpPeer() {
        CloseClient();
        ::close(listen_);
    }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;
    int Port() const { return port_; }
    // The connection replaces conn_, so close the current one with CloseClient before accepting
    // another.
    bool Accept(int timeoutMs = 5000) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        conn_ = ::accept(listen_, nullptr, nullptr);
        return conn_ >= 0;
    }
    // With MSG_NOSIGNAL, writing to a connection the client has closed gives an error instead of a
    // signal that would end the test program.
    void Send(const Bytes& b) { ::send(conn_, b.data(), b.size(), MSG_NOSIGNAL); }
    // The time limit applies to each wait, not to the whole read, so data that trickles in can
    // take longer in total. On failure, out has its full size but only its first part is filled.
    bool ReadExact(Bytes& out, std::size_t n, int timeoutMs) {
        out.resize(n);
        std::size_t got = 0;
        while (got < n) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            // TCP keeps no message borders, so one recv may return part of the data; 0 means that
            // the client closed the connection.
            ssize_t r = ::recv(conn_, out.data() + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    std::shared_ptr<RpcBody> ReceiveFrame(int timeoutMs = 5000) {
        Bytes len;
        if (!ReadExact(len, 4, timeoutMs)) return nullptr;
        std::int32_t n = (len[0] << 24) | (len[1] << 16) | (len[2] << 8) | len[3];
        Bytes frame;
        // A length of zero or less is refused before it is used as a buffer size.
        if (n <= 0 || !ReadExact(frame, static_cast<std::size_t>(n), timeoutMs)) return nullptr;
        return RpcBody::FromBuffer(frame);
    }
    void CloseClient() {
        if (conn_ >= 0) ::close(conn_);
        // Resetting to -1 lets the destructor run after an explicit close without closing the
        // descriptor twice.
        conn_ = -1;
    }

  private:
    int listen_ = -1;
    int conn_ = -1;
    int port_ = 0;
};
