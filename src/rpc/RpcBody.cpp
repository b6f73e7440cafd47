/*
 * Converts between a frame's bytes and its head and body, and makes the protocols that write and
 * read the body's own contents. A frame is a 4-byte head length, the head, a 4-byte body length
 * and the body, with big-endian integers. Parsing goes through a bounds-checked cursor, so a
 * truncated frame throws instead of reading past its end.
 */
#include "rpc/RpcBody.h"

#include <cstring>

#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcErrors.h"

namespace {
// Writes the high byte first: 258 becomes 0, 0, 1, 2. The caller must have four bytes free at p.
void PutInt(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u >> 24);
    p[1] = static_cast<std::uint8_t>(u >> 16);
    p[2] = static_cast<std::uint8_t>(u >> 8);
    p[3] = static_cast<std::uint8_t>(u);
}

// Big-endian reads over one frame; running past its end fails like the byte buffer does.
struct FrameReader {
    const std::uint8_t* p;
    std::size_t left;
    void Need(std::size_t n) const {
        if (left < n) throw IndexOutOfRangeException();
    }
    std::int32_t Int() {
        Need(4);
        // Each byte is widened to unsigned 32 bits before shifting, so a top byte of 128 or more
        // does not overflow a signed int.
        const std::uint32_t u = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
        p += 4;
        left -= 4;
        return static_cast<std::int32_t>(u);
    }
    std::uint8_t Byte() {
        Need(1);
        --left;
        return *p++;
    }
};
}  // namespace

std::vector<std::uint8_t> RpcBody::ToBinary() const {
    const std::size_t h = head.binary.size();
    const std::size_t b = binary.size();
    // The 8 covers the two length fields: a 13-byte head and a 5-byte body give 26 bytes.
    std::vector<std::uint8_t> out(h + b + 8);
    std::uint8_t* p = out.data();
    PutInt(p, static_cast<std::int32_t>(h));
    if (h) std::memcpy(p + 4, head.binary.data(), h);
    PutInt(p + 4 + h, static_cast<std::int32_t>(b));
    if (b) std::memcpy(p + 8 + h, binary.data(), b);
    return out;
}

std::shared_ptr<RpcBody> RpcBody::FromBuffer(const std::vector<std::uint8_t>& bytes) {
    return FromBuffer(bytes.data(), bytes.size());
}

std::shared_ptr<RpcBody> RpcBody::FromBuffer(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) throw ArgumentException("buf is null");
    if (size > static_cast<std::size_t>(1 << 30)) throw IndexOutOfRangeException();
    FrameReader in{bytes, size};
    auto body = std::make_shared<RpcBody>();
    // Lengths are checked against what the frame holds before anything is allocated.
    const int h = in.Int();
    if (h < 0 || static_cast<std::size_t>(h) > in.left) throw IndexOutOfRangeException();
    // Copies the head without moving the cursor, because the reads below go over the same bytes.
    body->head.binary.assign(in.p, in.p + h);
    // The head's fields are read from its start; the body length follows them.
    body->head.serviceMethodName = in.Int();
    body->head.type = in.Byte();
    body->head.seqid = in.Int();
    // Read only to move the cursor on. The four head reads take 4 + 1 + 4 + 4 = 13 bytes, so with
    // h = 13 the body length sits at offset 17.
    in.Int();  // reserved
    const int b = in.Int();
    if (b < 0 || static_cast<std::size_t>(b) > in.left) throw IndexOutOfRangeException();
    body->binary.assign(in.p, in.p + b);
    return body;
}

std::unique_ptr<TBinaryProtocol> RpcBody::GetOutProtocol() {
    return std::make_unique<TBinaryProtocol>(std::make_unique<RpcBodyEndodeTransport>());
}

std::unique_ptr<TBinaryProtocol> RpcBody::GetInProtocol(const std::vector<std::uint8_t>& bytes) {
    return std::make_unique<TBinaryProtocol>(std::make_unique<RpcBodyDecodeTransport>(bytes));
}
