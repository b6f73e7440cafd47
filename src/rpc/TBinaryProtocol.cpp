/*
 * Holds the protocol's constructors, its slow paths through the transport, and the reading and
 * skipping of composite values. The constructor picks the route: an encode transport supplies
 * out_, a decode transport supplies in_ and inEnd_, and anything else goes through the transport's
 * own Write and ReadAll. Structs, lists and maps raise depth_ on entry and lower it at their end,
 * which bounds the recursion in Skip. Lengths and counts from the wire are compared with Remaining
 * before they are used.
 */
#include "rpc/TBinaryProtocol.h"

#include <bit>
#include <cstring>

#include "rpc/ByteBuffer.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcErrors.h"

// The transport is not owned here. The input range is captured once, so its bytes must stay in
// place while this object reads.
TBinaryProtocol::TBinaryProtocol(TTransport* transport) : trans_(transport) {
    if (auto* enc = dynamic_cast<RpcBodyEndodeTransport*>(transport)) {
        out_ = enc->Memory();
    } else if (auto* dec = dynamic_cast<RpcBodyDecodeTransport*>(transport)) {
        in_ = dec->Data();
        inEnd_ = dec->Data() + dec->Size();
        mem_ = true;
    }
}

TBinaryProtocol::TBinaryProtocol(RpcBodyEndodeTransport* transport)
    : trans_(transport), out_(transport->Memory()) {}

TBinaryProtocol::TBinaryProtocol(RpcBodyDecodeTransport* transport)
    : trans_(transport), in_(transport->Data()), inEnd_(transport->Data() + transport->Size()), mem_(true) {}

// The delegated constructor needs the raw pointer, so ownership moves only afterwards, in the
// body.
TBinaryProtocol::TBinaryProtocol(std::unique_ptr<TTransport> transport) : TBinaryProtocol(transport.get()) {
    owned_ = std::move(transport);
}

void TBinaryProtocol::PutSlow(const std::uint8_t* p, std::size_t n) {
    trans_->Write(p, 0, static_cast<int>(n));
}

void TBinaryProtocol::TakeSlow(std::uint8_t* p, std::size_t n) {
    trans_->ReadAll(p, 0, static_cast<int>(n));
}

void TBinaryProtocol::ThrowEndOfInput() {
    throw TTransportException(TTransportException::Kind::EndOfFile, "Cannot read. Remote side has closed.");
}

void TBinaryProtocol::BadLength(std::int32_t n) {
    throw TProtocolException("Negative or oversized length: " + std::to_string(n));
}

void TBinaryProtocol::WriteDouble(double v) {
    // Sends the bit pattern high byte first: 1.0 goes out as 3F F0 followed by six zero bytes.
    PutBE(std::bit_cast<std::uint64_t>(v), 8);
}

void TBinaryProtocol::WriteBinary(const std::uint8_t* data, std::size_t size) {
    WriteI32(static_cast<std::int32_t>(size));
    // An empty value is just its four-byte zero length, and data may then be null.
    if (size > 0) Put(data, size);
}

void TBinaryProtocol::TooDeep() {
    // The throw bypasses the End calls that would have lowered depth_, so the count starts afresh.
    depth_ = 0;
    throw TProtocolException("Nesting too deep");
}

std::int32_t TBinaryProtocol::ReadListBegin(std::uint8_t& elem) {
    // Opens a nesting level that the caller closes with ReadListEnd.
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

std::string TBinaryProtocol::ReadString() {
    std::string s;
    ReadString(s);
    return s;
}

std::vector<std::uint8_t> TBinaryProtocol::ReadBinary() {
    // Checked before the vector is sized: a length of 1000 with 10 bytes left throws instead of
    // allocating.
    std::int32_t n = CheckedLength(ReadI32());
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    if (n > 0) Take(out.data(), static_cast<std::size_t>(n));
    return out;
}

// Must consume exactly one value, because the next field header is read from wherever this stops.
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
        // Drains the bytes through a fixed buffer, without allocating: 600 bytes go as 256, 256
        // and 88.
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
                // Code 0 ends the struct and has no id after it.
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
            // Maps have no End method, so the level opened by Enter is closed here.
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
            // An unknown code has no known size, so nothing after it could be located.
            throw TProtocolException("Type is invalid");
    }
}
