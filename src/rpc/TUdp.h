#pragma once
// Datagram transport: each Flush of the connection's buffer is one datagram to the connected
// peer; reads are served from one received datagram at a time (one envelope per datagram, or
// several whole envelopes back to back). Only the reading thread reads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "rpc/TTransport.h"

class TUdp final : public TTransport {
  public:
    static constexpr int kReceiveBufferSize = 65536;

    // Fails at once when host is not a numeric address.
    TUdp(std::string host, std::int32_t port);
    ~TUdp() override;

    void InitSocket();
    void Open() override;
    bool IsOpen() override { return false; }  // a datagram transport never reports itself open
    void Write(const std::uint8_t* buf, int off, int len) override;
    void Flush() override {}
    int Read(std::uint8_t* buf, int off, int len) override;
    // Shuts the socket down (waking a blocked receive); the descriptor is released on destruction,
    // once no thread can still be inside a receive.
    void Close() override;
    std::int64_t ReadLimit() override;
    void DiscardPending() override;

    const std::string& Host() const { return host_; }
    std::int32_t Port() const { return port_; }
    int TcpClient() const { return fd_; }  // the UDP socket's descriptor
    // The local port the socket is bound to (after Open), for tests and tools.
    int LocalPort() const;

  private:
    void ReceiveDatagram();

    std::string host_;
    std::int32_t port_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int fd_ = -1;
    // Reads are served from the datagram in receiveArea_ between readPos_ and readEnd_, while
    // hasDatagram_. All three are guarded by readLock_ (reads are serialised on the transport).
    std::mutex readLock_;
    bool hasDatagram_ = false;
    int readPos_ = 0;
    int readEnd_ = 0;
    std::unique_ptr<std::uint8_t[]> receiveArea_;
};
