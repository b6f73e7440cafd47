#pragma once
// Buffers every write of one envelope and hands it to the inner transport in a single Write on
// Flush, so an envelope is one TCP write or one datagram. Shared by every sender of a connection
// (they serialise on the protocol's write lock); reads pass straight through.
#include <cstdint>
#include <memory>
#include <vector>

#include "rpc/TTransport.h"

class BufferIOStreamTransport final : public TTransport {
  public:
    explicit BufferIOStreamTransport(std::unique_ptr<TTransport> inner) : inner_(std::move(inner)) {}
    bool IsOpen() override { return inner_ && inner_->IsOpen(); }
    void Open() override { inner_->Open(); }
    void Close() override;
    int Read(std::uint8_t* buf, int off, int len) override { return inner_->Read(buf, off, len); }
    void Write(const std::uint8_t* buf, int off, int len) override;
    void Flush() override;
    std::int64_t ReadLimit() override { return inner_->ReadLimit(); }
    void DiscardPending() override { inner_->DiscardPending(); }
    // Drops what was buffered (after a failed write, so no half envelope is sent later).
    void Reset() { buffer_.clear(); }
    void Dispose() {
        buffer_.clear();
        buffer_.shrink_to_fit();
    }
    TTransport* Inner() const { return inner_.get(); }

  private:
    std::unique_ptr<TTransport> inner_;
    std::vector<std::uint8_t> buffer_;
};
