#include "rpc/TBinaryProtocol.h"

#include <bit>
#include <cstring>

#include "rpc/ByteBuffer.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcErrors.h"

TBinaryProtocol::TBinaryProtocol(TTransport* transport) : trans_(transport) {
    if (auto* enc = dynamic_cast<RpcBodyEndodeTransport*>(transport)) {
        out_ = enc->Memory();
    } else if (auto* dec = dynamic_cast<RpcBodyDecodeTransport*>(transport)) {
        in_ = dec->Data();
        inEnd_ = dec->Data() + dec->Size();
    }
}

TBinaryProtocol::TBinaryProtocol(std::unique_ptr<TTransport> transport) : TBinaryProtocol(transport.get()) {
    owned_ = std::move(transport);
}

void TBinaryProtocol::Put(const std::uint8_t* p, std::size_t n) {
    if (out_ != nullptr) {
        std::uint8_t* dst = out_->Reserve(static_cast<int>(n));
        std::memcpy(dst, p, n);
        out_->Advance(static_cast<int>(n));
        return;
    }
    trans_->Write(p, 0, static_cast<int>(n));
}

void TBinaryProtocol::Take(std::uint8_t* p, std::size_t n) {
    if (in_ != nullptr || inEnd_ != nullptr) {
        if (static_cast<std::size_t>(inEnd_ - in_) < n)
            throw TTransportException(TTransportException::Kind::EndOfFile,
                                      "Cannot read. Remote side has closed.");
        std::memcpy(p, in_, n);
        in_ += n;
        return;
    }
    trans_->ReadAll(p, 0, static_cast<int>(n));
}

std::int64_t TBinaryProtocol::Remaining() const {
    if (in_ != nullptr || inEnd_ != nullptr) return inEnd_ - in_;
    return trans_->ReadLimit();
}

void TBinaryProtocol::WriteDouble(double v) {
    PutBE(std::bit_cast<std::uint64_t>(v), 8);
}

void TBinaryProtocol::WriteBinary(const std::uint8_t* data, std::size_t size) {
    WriteI32(static_cast<std::int32_t>(size));
    if (size > 0) Put(data, size);
}

void TBinaryProtocol::Enter() {
    if (++depth_ > kMaxDepth) {
        depth_ = 0;
        throw TProtocolException("Nesting too deep");
    }
}

void TBinaryProtocol::ReadStructBegin() {
    Enter();
}

std::uint8_t TBinaryProtocol::ReadFieldBegin(std::int16_t& id) {
    std::uint8_t code = ReadByte();
    if (code == 0) return 0;
    id = ReadI16();
    return code;
}

std::int32_t TBinaryProtocol::ReadListBegin(std::uint8_t& elem) {
    Enter();
    elem = ReadByte();
    std::int32_t count = ReadI32();
    // Every element takes at least one byte, so a count above the bytes left is a lie: refuse it
    // before anyone reserves room for it.
    if (count < 0 || count > Remaining())
        throw TProtocolException("Negative or oversized list length: " + std::to_string(count));
    return count;
}

double TBinaryProtocol::ReadDouble() {
    return std::bit_cast<double>(TakeBE(8));
}

std::int32_t TBinaryProtocol::CheckedLength(std::int32_t n) const {
    if (n < 0 || n > Remaining())
        throw TProtocolException("Negative or oversized length: " + std::to_string(n));
    return n;
}

void TBinaryProtocol::ReadString(std::string& out) {
    std::int32_t n = CheckedLength(ReadI32());
    out.resize(static_cast<std::size_t>(n));
    if (n > 0) Take(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::size_t>(n));
}

std::string TBinaryProtocol::ReadString() {
    std::string s;
    ReadString(s);
    return s;
}

std::vector<std::uint8_t> TBinaryProtocol::ReadBinary() {
    std::int32_t n = CheckedLength(ReadI32());
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    if (n > 0) Take(out.data(), static_cast<std::size_t>(n));
    return out;
}

void TBinaryProtocol::Skip(std::uint8_t code) {
    switch (code) {
        case 2:
        case 3:
            ReadByte();
            break;
        case 6:
            ReadI16();
            break;
        case 8:
            ReadI32();
            break;
        case 4:
        case 10:
            ReadI64();
            break;
        case 11: {
            std::int32_t n = CheckedLength(ReadI32());
            std::uint8_t sink[256];
            while (n > 0) {
                int step = n > 256 ? 256 : n;
                Take(sink, static_cast<std::size_t>(step));
                n -= step;
            }
            break;
        }
        case 12: {
            ReadStructBegin();
            for (;;) {
                std::int16_t id = 0;
                std::uint8_t c = ReadFieldBegin(id);
                if (c == 0) break;
                Skip(c);
                ReadFieldEnd();
            }
            ReadStructEnd();
            break;
        }
        case 15:
        case 17: {
            std::uint8_t elem = 0;
            std::int32_t n = ReadListBegin(elem);
            for (std::int32_t i = 0; i < n; ++i) Skip(elem);
            ReadListEnd();
            break;
        }
        case 13: {  // map: key type, value type, count
            Enter();
            std::uint8_t k = ReadByte();
            std::uint8_t v = ReadByte();
            std::int32_t n = ReadI32();
            if (n < 0 || n > Remaining()) throw TProtocolException("Negative or oversized map length");
            for (std::int32_t i = 0; i < n; ++i) {
                Skip(k);
                Skip(v);
            }
            --depth_;
            break;
        }
        case 14: {
            std::uint8_t elem = 0;
            std::int32_t n = ReadListBegin(elem);
            for (std::int32_t i = 0; i < n; ++i) Skip(elem);
            ReadListEnd();
            break;
        }
        case 1:
            break;
        default:
            throw TProtocolException("Type is invalid");
    }
}
