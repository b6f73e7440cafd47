#pragma once
// Stream-socket transport: connects to host and port (names are resolved), blocking reads and
// writes, no-delay on, no time-outs. Only the reading thread reads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "rpc/TTransport.h"

class TSocket final : public TTransport {
  public:
    TSocket(std::string host, std::int32_t port);
    ~TSocket() override;
    bool IsOpen() override;
    // Blocks until connected; fails when the connection cannot be made.
    void Open() override;
    // Shuts the stream down (waking a blocked read); the descriptor is released on destruction.
    void Close() override;
    int Read(std::uint8_t* buf, int off, int len) override;
    void Write(const std::uint8_t* buf, int off, int len) override;
    // True once a read has seen the end of the stream: the peer closed it.
    bool PeerClosed() const { return peerClosed_.load(); }

  private:
    std::string host_;
    std::int32_t port_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int fd_ = -1;
    std::atomic<bool> closed_{false};
    std::atomic<bool> peerClosed_{false};
};
