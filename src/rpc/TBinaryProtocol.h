#pragma once
// The binary protocol (strict write, non-strict read; no message headers are ever written) over a
// transport. Over the in-memory body transports it reads and writes memory directly.
// Senders on a connection serialise on WriteLock(); only the reading thread reads.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/ByteBuffer.h"
#include "rpc/TTransport.h"
#include "rpc/TType.h"

class ByteBuffer;
class RpcBodyEndodeTransport;
class RpcBodyDecodeTransport;

class TBinaryProtocol {
  public:
    // Deepest nesting of structs and lists accepted on reading; deeper input is refused so a
    // crafted body cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    explicit TBinaryProtocol(TTransport* transport);
    // Over the in-memory body transports directly (the codec's hot paths).
    explicit TBinaryProtocol(RpcBodyEndodeTransport* transport);
    explicit TBinaryProtocol(RpcBodyDecodeTransport* transport);
    explicit TBinaryProtocol(std::unique_ptr<TTransport> transport);
    TBinaryProtocol(const TBinaryProtocol&) = delete;
    TBinaryProtocol& operator=(const TBinaryProtocol&) = delete;

    TTransport* Transport() const { return trans_; }
    std::mutex& WriteLock() { return writeLock_; }

    // A String field: header, length and bytes in one append.
    void WriteStringField(std::int16_t id, const std::uint8_t* data, std::size_t n) {
        std::uint8_t h[7];
        h[0] = static_cast<std::uint8_t>(TType::String);
        const std::uint16_t idBE = __builtin_bswap16(static_cast<std::uint16_t>(id));
        std::memcpy(h + 1, &idBE, 2);
        const std::uint32_t nBE = __builtin_bswap32(static_cast<std::uint32_t>(n));
        std::memcpy(h + 3, &nBE, 4);
        if (out_ != nullptr) {
            std::uint8_t* dst = out_->Reserve(static_cast<int>(7 + n));
            std::memcpy(dst, h, 7);
            if (n > 0) std::memcpy(dst + 7, data, n);
            out_->Advance(static_cast<int>(7 + n));
            return;
        }
        PutSlow(h, 7);
        if (n > 0) PutSlow(data, n);
    }
    // Room for n bytes written straight into the encode transport's memory, to be committed
    // with CommitRaw(n); nullptr over any other transport.
    std::uint8_t* ReserveRaw(std::size_t n) {
        return out_ != nullptr ? out_->Reserve(static_cast<int>(n)) : nullptr;
    }
    void CommitRaw(std::size_t n) { out_->Advance(static_cast<int>(n)); }
    // Appends bytes already in wire form.
    void WriteRaw(const std::uint8_t* p, std::size_t n) { Put(p, n); }
    void WriteStructBegin() {}
    void WriteStructEnd() {}
    void WriteFieldBegin(TType type, std::int16_t id) {
        std::uint8_t b[3] = {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(id >> 8),
                             static_cast<std::uint8_t>(id)};
        Put(b, 3);
    }
    void WriteFieldEnd() {}
    void WriteFieldStop() { WriteByte(0); }
    void WriteListBegin(TType elem, std::int32_t size) {
        WriteByte(static_cast<std::uint8_t>(elem));
        WriteI32(size);
    }
    void WriteListEnd() {}
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(std::uint8_t v) { Put(&v, 1); }
    void WriteI16(std::int16_t v) {
        std::uint16_t b = __builtin_bswap16(static_cast<std::uint16_t>(v));
        Put(reinterpret_cast<const std::uint8_t*>(&b), 2);
    }
    void WriteI32(std::int32_t v) {
        std::uint32_t b = __builtin_bswap32(static_cast<std::uint32_t>(v));
        Put(reinterpret_cast<const std::uint8_t*>(&b), 4);
    }
    void WriteI64(std::int64_t v) {
        std::uint64_t b = __builtin_bswap64(static_cast<std::uint64_t>(v));
        Put(reinterpret_cast<const std::uint8_t*>(&b), 8);
    }
    void WriteDouble(double v);
    void WriteString(const std::string& s) {
        WriteBinary(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    void WriteBinary(const std::uint8_t* data, std::size_t size);
    void WriteBinary(const std::vector<std::uint8_t>& data) { WriteBinary(data.data(), data.size()); }

    void ReadStructBegin() { Enter(); }
    void ReadStructEnd() { --depth_; }
    // Reads a field header; returns the raw type code (0 = stop, id then unset).
    std::uint8_t ReadFieldBegin(std::int16_t& id) {
        if (mem_ && inEnd_ - in_ >= 3) {  // a whole header in one bounds check
            const std::uint8_t c = in_[0];
            if (c == 0) {
                ++in_;
                return 0;
            }
            id = static_cast<std::int16_t>((in_[1] << 8) | in_[2]);
            in_ += 3;
            return c;
        }
        std::uint8_t code = ReadByte();
        if (code == 0) return 0;
        id = ReadI16();
        return code;
    }
    void ReadFieldEnd() {}
    // Reads a list header; the count is checked against the bytes left.
    std::int32_t ReadListBegin(std::uint8_t& elem);
    void ReadListEnd() { --depth_; }
    bool ReadBool() { return ReadByte() == 1; }
    std::uint8_t ReadByte() {
        if (mem_) {
            if (in_ == inEnd_) ThrowEndOfInput();
            return *in_++;
        }
        std::uint8_t b;
        TakeSlow(&b, 1);
        return b;
    }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(__builtin_bswap16(TakeRaw<std::uint16_t>())); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(__builtin_bswap32(TakeRaw<std::uint32_t>())); }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(__builtin_bswap64(TakeRaw<std::uint64_t>())); }
    double ReadDouble();
    std::string ReadString();
    void ReadString(std::string& out) {
        std::int32_t n = CheckedLength(ReadI32());
        if (mem_) {  // one copy straight from the bytes
            out.assign(reinterpret_cast<const char*>(in_), static_cast<std::size_t>(n));
            in_ += n;
            return;
        }
        out.resize(static_cast<std::size_t>(n));
        if (n > 0) Take(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::size_t>(n));
    }
    std::vector<std::uint8_t> ReadBinary();
    // Skips one value of the given wire code (structs and lists recursively).
    void Skip(std::uint8_t code);

    // Bytes left for reading when that is known (memory), else the transport's limit.
    std::int64_t Remaining() const {
        if (mem_) return inEnd_ - in_;
        return trans_->ReadLimit();
    }

  private:
    void Put(const std::uint8_t* p, std::size_t n) {
        if (out_ != nullptr) {
            std::uint8_t* dst = out_->Reserve(static_cast<int>(n));
            std::memcpy(dst, p, n);
            out_->Advance(static_cast<int>(n));
            return;
        }
        PutSlow(p, n);
    }
    void PutSlow(const std::uint8_t* p, std::size_t n);
    void PutBE(std::uint64_t v, int width) {
        std::uint8_t b[8];
        for (int i = width - 1; i >= 0; --i) {
            b[i] = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
        Put(b, static_cast<std::size_t>(width));
    }
    // Reads sizeof(U) bytes as they stand (big-endian on the wire; the callers swap).
    template <class U>
    U TakeRaw() {
        U v;
        if (mem_) {
            if (static_cast<std::size_t>(inEnd_ - in_) < sizeof(U)) ThrowEndOfInput();
            std::memcpy(&v, in_, sizeof(U));
            in_ += sizeof(U);
        } else {
            TakeSlow(reinterpret_cast<std::uint8_t*>(&v), sizeof(U));
        }
        return v;
    }
    void Take(std::uint8_t* p, std::size_t n) {
        if (mem_) {
            if (static_cast<std::size_t>(inEnd_ - in_) < n) ThrowEndOfInput();
            std::memcpy(p, in_, n);
            in_ += n;
            return;
        }
        TakeSlow(p, n);
    }
    void TakeSlow(std::uint8_t* p, std::size_t n);
    [[noreturn]] static void ThrowEndOfInput();
    std::uint64_t TakeBE(int width) {
        std::uint8_t b[8];
        Take(b, static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | b[i];
        return v;
    }
    std::int32_t CheckedLength(std::int32_t n) const {
        if (n < 0 || n > Remaining()) BadLength(n);
        return n;
    }
    [[noreturn]] static void BadLength(std::int32_t n);
    void Enter() {
        if (++depth_ > kMaxDepth) TooDeep();
    }
    [[noreturn]] void TooDeep();

    std::unique_ptr<TTransport> owned_;
    TTransport* trans_;
    ByteBuffer* out_ = nullptr;         // set over an encode transport: writes go straight to memory
    const std::uint8_t* in_ = nullptr;  // set over a decode transport: reads come straight from memory
    const std::uint8_t* inEnd_ = nullptr;
    bool mem_ = false;  // reading from memory (in_..inEnd_)
    int depth_ = 0;
    std::mutex writeLock_;  // held by a sender for one whole envelope (write + flush)
};
