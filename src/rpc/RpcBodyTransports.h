#pragma once
// The two in-memory transports through which a body is written and read.
#include <cstdint>
#include <memory>
#include <vector>

#include "rpc/ByteBuffer.h"
#include "rpc/TTransport.h"

// Write-only memory that grows as needed; its storage comes from the ByteBuffer pool and goes
// back on Close/destruction, so a warm pool encodes without touching the heap.
class RpcBodyEndodeTransport final : public TTransport {
  public:
    RpcBodyEndodeTransport();
    ~RpcBodyEndodeTransport() override;
    bool IsOpen() override { return true; }
    void Open() override;
    void Close() override;
    int Read(std::uint8_t* buf, int off, int len) override;
    void Write(const std::uint8_t* buf, int off, int len) override;
    void Flush() override {}
    // A copy of everything written.
    std::vector<std::uint8_t> GetBuffer() const;
    // Drops what was written; the storage is kept for the next body.
    void Reset() {
        if (memory_) memory_->WriterIndex(0);
    }
    ByteBuffer* Memory() { return memory_.get(); }
    void Dispose() { Close(); }

  private:
    std::unique_ptr<ByteBuffer> memory_;
};

// Read-only view over bytes owned by the caller, which must outlive the transport.
class RpcBodyDecodeTransport final : public TTransport {
  public:
    RpcBodyDecodeTransport(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit RpcBodyDecodeTransport(const std::vector<std::uint8_t>& bytes)
        : RpcBodyDecodeTransport(bytes.data(), bytes.size()) {}
    bool IsOpen() override { return true; }
    void Open() override;
    void Close() override {
        data_ = nullptr;
        size_ = 0;
        pos_ = 0;
    }
    int Read(std::uint8_t* buf, int off, int len) override;
    void Write(const std::uint8_t* buf, int off, int len) override;
    void Flush() override {}
    std::int64_t ReadLimit() override { return static_cast<std::int64_t>(size_ - pos_); }
    void Dispose() { Close(); }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};
