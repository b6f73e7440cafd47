#pragma once
// The binary protocol (strict write, non-strict read; no message headers are ever written) over a
// transport. Over the in-memory body transports it reads and writes memory directly.
// Senders on a connection serialise on WriteLock(); only the reading thread reads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/TTransport.h"
#include "rpc/TType.h"

class ByteBuffer;

class TBinaryProtocol {
  public:
    // Deepest nesting of structs and lists accepted on reading; deeper input is refused so a
    // crafted body cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    explicit TBinaryProtocol(TTransport* transport);
    explicit TBinaryProtocol(std::unique_ptr<TTransport> transport);
    TBinaryProtocol(const TBinaryProtocol&) = delete;
    TBinaryProtocol& operator=(const TBinaryProtocol&) = delete;

    TTransport* Transport() const { return trans_; }
    std::mutex& WriteLock() { return writeLock_; }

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
    void WriteI16(std::int16_t v) { PutBE(static_cast<std::uint16_t>(v), 2); }
    void WriteI32(std::int32_t v) { PutBE(static_cast<std::uint32_t>(v), 4); }
    void WriteI64(std::int64_t v) { PutBE(static_cast<std::uint64_t>(v), 8); }
    void WriteDouble(double v);
    void WriteString(const std::string& s) {
        WriteBinary(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    void WriteBinary(const std::uint8_t* data, std::size_t size);
    void WriteBinary(const std::vector<std::uint8_t>& data) { WriteBinary(data.data(), data.size()); }

    void ReadStructBegin();
    void ReadStructEnd() { --depth_; }
    // Reads a field header; returns the raw type code (0 = stop, id then unset).
    std::uint8_t ReadFieldBegin(std::int16_t& id);
    void ReadFieldEnd() {}
    // Reads a list header; the count is checked against the bytes left.
    std::int32_t ReadListBegin(std::uint8_t& elem);
    void ReadListEnd() { --depth_; }
    bool ReadBool() { return ReadByte() == 1; }
    std::uint8_t ReadByte() {
        std::uint8_t b;
        Take(&b, 1);
        return b;
    }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(TakeBE(2)); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(TakeBE(4)); }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(TakeBE(8)); }
    double ReadDouble();
    std::string ReadString();
    void ReadString(std::string& out);
    std::vector<std::uint8_t> ReadBinary();
    // Skips one value of the given wire code (structs and lists recursively).
    void Skip(std::uint8_t code);

    // Bytes left for reading when that is known (memory), else the transport's limit.
    std::int64_t Remaining() const;

  private:
    void Put(const std::uint8_t* p, std::size_t n);
    void PutBE(std::uint64_t v, int width) {
        std::uint8_t b[8];
        for (int i = width - 1; i >= 0; --i) {
            b[i] = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
        Put(b, static_cast<std::size_t>(width));
    }
    void Take(std::uint8_t* p, std::size_t n);
    std::uint64_t TakeBE(int width) {
        std::uint8_t b[8];
        Take(b, static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | b[i];
        return v;
    }
    std::int32_t CheckedLength(std::int32_t n) const;
    void Enter();

    std::unique_ptr<TTransport> owned_;
    TTransport* trans_;
    ByteBuffer* out_ = nullptr;         // set over an encode transport: writes go straight to memory
    const std::uint8_t* in_ = nullptr;  // set over a decode transport: reads come straight from memory
    const std::uint8_t* inEnd_ = nullptr;
    int depth_ = 0;
    std::mutex writeLock_;  // held by a sender for one whole envelope (write + flush)
};
