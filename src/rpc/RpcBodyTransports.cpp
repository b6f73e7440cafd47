/*
 * Backs the body protocols with memory: the encoder appends to a pooled buffer, and the decoder
 * walks a cursor over the caller's bytes. Each supports one direction and throws on the other.
 */
#include "rpc/RpcBodyTransports.h"

#include <algorithm>
#include <cstring>

#include "rpc/RpcErrors.h"

RpcBodyEndodeTransport::RpcBodyEndodeTransport() : memory_(ByteBuffer::Allocate(256, true)) {}

RpcBodyEndodeTransport::~RpcBodyEndodeTransport() {
    Close();
}

void RpcBodyEndodeTransport::Open() {
    throw NotSupportedException("The method or operation is not implemented.");
}

void RpcBodyEndodeTransport::Close() {
    // Hands the storage back before the pointer is cleared; a second Close, such as the
    // destructor's, finds null and skips this.
    if (memory_) ByteBuffer::Dispose(memory_);
    memory_.reset();
}

int RpcBodyEndodeTransport::Read(std::uint8_t*, int, int) {
    throw NotSupportedException("The method or operation is not implemented.");
}

void RpcBodyEndodeTransport::Write(const std::uint8_t* buf, int off, int len) {
    // After Close, the next write starts again with a new buffer.
    if (!memory_) memory_ = ByteBuffer::Allocate(256, true);
    memory_->WriteBytes(buf + off, 0, len);
}

std::vector<std::uint8_t> RpcBodyEndodeTransport::GetBuffer() const {
    if (!memory_) return {};
    return memory_->ToArray();
}

void RpcBodyDecodeTransport::Open() {
    throw NotSupportedException("The method or operation is not implemented.");
}

int RpcBodyDecodeTransport::Read(std::uint8_t* buf, int off, int len) {
    if (len <= 0 || data_ == nullptr) return 0;
    // Reads may be short: with 10 bytes, position 8 and len 4 this gives 2, and 0 from then on.
    std::size_t n = std::min(static_cast<std::size_t>(len), size_ - pos_);
    if (n > 0) std::memcpy(buf + off, data_ + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
}

void RpcBodyDecodeTransport::Write(const std::uint8_t*, int, int) {
    throw NotSupportedException("The method or operation is not implemented.");
}
