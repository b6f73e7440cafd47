#include "rpc/BufferIOStreamTransport.h"

void BufferIOStreamTransport::Close() {
    if (inner_) inner_->Close();
    Dispose();
}

void BufferIOStreamTransport::Write(const std::uint8_t* buf, int off, int len) {
    if (len <= 0) return;
    buffer_.insert(buffer_.end(), buf + off, buf + off + len);
}

void BufferIOStreamTransport::Flush() {
    // Rewind even when the inner write fails: an envelope is sent whole or not at all.
    try {
        inner_->Write(buffer_.data(), 0, static_cast<int>(buffer_.size()));
        inner_->Flush();
    } catch (...) {
        buffer_.clear();
        throw;
    }
    buffer_.clear();
}
