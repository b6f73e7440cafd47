#include "rpc/RpcBody.h"

#include "rpc/ByteBuffer.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcErrors.h"

std::vector<std::uint8_t> RpcBody::ToBinary() const {
    const int h = static_cast<int>(head.binary.size());
    const int b = static_cast<int>(binary.size());
    auto buf = ByteBuffer::Allocate(h + b + 8);
    buf->WriteInt(h);
    buf->WriteBytes(head.binary);
    buf->WriteInt(b);
    buf->WriteBytes(binary);
    std::vector<std::uint8_t> out = buf->ToArray();
    ByteBuffer::Dispose(buf);
    return out;
}

std::shared_ptr<RpcBody> RpcBody::FromBuffer(const std::vector<std::uint8_t>& bytes) {
    return FromBuffer(bytes.data(), bytes.size());
}

std::shared_ptr<RpcBody> RpcBody::FromBuffer(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) throw ArgumentException("buf is null");
    if (size > static_cast<std::size_t>(1 << 30)) throw IndexOutOfRangeException();
    auto buf = ByteBuffer::Allocate(bytes, static_cast<int>(size));
    auto body = std::make_shared<RpcBody>();
    try {
        // Lengths are checked against what the buffer holds before anything is allocated.
        const int h = buf->ReadInt();
        if (h < 0 || h > buf->ReadableBytes()) throw IndexOutOfRangeException();
        const int headStart = buf->ReaderIndex();
        body->head.binary.resize(static_cast<std::size_t>(h));
        buf->ReadBytes(body->head.binary, 0, h);
        buf->ReaderIndex(headStart);
        body->head.serviceMethodName = buf->ReadInt();
        body->head.type = buf->ReadByte();
        body->head.seqid = buf->ReadInt();
        buf->ReadInt();  // reserved
        const int b = buf->ReadInt();
        if (b < 0 || b > buf->ReadableBytes()) throw IndexOutOfRangeException();
        body->binary.resize(static_cast<std::size_t>(b));
        buf->ReadBytes(body->binary, 0, b);
    } catch (...) {
        ByteBuffer::Dispose(buf);
        throw;
    }
    ByteBuffer::Dispose(buf);
    return body;
}

std::unique_ptr<TBinaryProtocol> RpcBody::GetOutProtocol() {
    return std::make_unique<TBinaryProtocol>(std::make_unique<RpcBodyEndodeTransport>());
}

std::unique_ptr<TBinaryProtocol> RpcBody::GetInProtocol(const std::vector<std::uint8_t>& bytes) {
    return std::make_unique<TBinaryProtocol>(std::make_unique<RpcBodyDecodeTransport>(bytes));
}
