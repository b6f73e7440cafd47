/*
 * Stores frame bytes in one vector, with a writer index where appends land and a reader index
 * where reads start. Writes go through EnsureRoom, which calls Grow when the storage is too small;
 * reads go through CheckRange, which throws before an index moves. Multi-byte numbers are
 * big-endian. Allocate and Dispose move buffers between callers and a shared, locked pool, and
 * Clear resets a buffer before it is pooled so the next user starts at zero.
 */
#include "rpc/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "rpc/RpcErrors.h"

namespace {

struct Pool {
    std::mutex lock;  // guards idle
    std::vector<std::unique_ptr<ByteBuffer>> idle;
};

Pool& GetPool() {
    static Pool* pool = new Pool();  // never destroyed: buffers may be returned during exit
    return *pool;
}

}  // namespace

ByteBuffer::ByteBuffer(int cap)
    : buf(static_cast<std::size_t>(std::max(cap, 0))), capacity(std::max(cap, 0)) {}

// The capacity asked for only shapes a new buffer. One taken from the pool keeps the storage it
// had, larger or smaller, and later writes grow it as needed, so callers must not count on
// Capacity() being at least `cap`.
std::unique_ptr<ByteBuffer> ByteBuffer::Allocate(int cap, bool fromPool) {
    if (!fromPool) return std::make_unique<ByteBuffer>(cap);
    Pool& pool = GetPool();
    {
        std::scoped_lock lock(pool.lock);
        if (!pool.idle.empty()) {
            std::unique_ptr<ByteBuffer> b = std::move(pool.idle.back());
            pool.idle.pop_back();
            b->isPool = true;
            return b;
        }
    }
    auto b = std::make_unique<ByteBuffer>(cap);
    b->isPool = true;
    return b;
}

std::unique_ptr<ByteBuffer> ByteBuffer::Allocate(const std::vector<std::uint8_t>& bytes, bool fromPool) {
    return Allocate(bytes.data(), Len(bytes), fromPool);
}

// Both paths copy the bytes and leave them readable from index 0. The unpooled path sizes the
// storage to exactly `length`, so the next append has to grow it; a negative length gives an empty
// buffer.
std::unique_ptr<ByteBuffer> ByteBuffer::Allocate(const std::uint8_t* bytes, int length, bool fromPool) {
    if (fromPool) {
        auto b = Allocate(length, true);
        b->WriteBytes(bytes, 0, length);
        return b;
    }
    auto b = std::make_unique<ByteBuffer>(0);
    if (length > 0) b->buf.assign(bytes, bytes + length);
    b->writeIndex = std::max(length, 0);
    b->capacity = b->writeIndex;
    return b;
}

// The object stays usable: a later write finds no room, and Grow sets hasStorage again.
void ByteBuffer::ReleaseStorage() {
    buf.clear();
    buf.shrink_to_fit();
    hasStorage = false;
    capacity = 0;
    readIndex = writeIndex = markReadIndex = markWirteIndex = 0;
}

void ByteBuffer::Dispose(std::unique_ptr<ByteBuffer>& buffer) {
    if (!buffer) return;
    if (!buffer->isPool) {
        buffer->ReleaseStorage();
        return;
    }
    Pool& pool = GetPool();
    std::scoped_lock lock(pool.lock);
    if (static_cast<int>(pool.idle.size()) < poolMaxCount) {
        // Zeroes the contents and indexes but keeps the storage, which is what makes reuse cheaper
        // than a new allocation.
        buffer->Clear();
        pool.idle.push_back(std::move(buffer));
    } else {
        // The pool is full, so the caller keeps the emptied object, as with an unpooled buffer.
        buffer->ReleaseStorage();
    }
}

int ByteBuffer::PoolCount() {
    Pool& pool = GetPool();
    std::scoped_lock lock(pool.lock);
    return static_cast<int>(pool.idle.size());
}

void ByteBuffer::ClearPool() {
    std::vector<std::unique_ptr<ByteBuffer>> drop;
    Pool& pool = GetPool();
    {
        std::scoped_lock lock(pool.lock);
        // Swapping under the lock and letting `drop` go out of scope afterwards frees the buffers
        // without holding up other threads.
        drop.swap(pool.idle);
    }
}

// Rounds up to a power of two: 5 gives 8, 8 stays 8, and zero or less gives 1.
int ByteBuffer::FixLength(int v) {
    if (v <= 1) return 1;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(v)));
}

// Doubles the rounded storage size, or the rounded need if that is still too small. With 16 bytes
// of storage and 10 written, 10 more need 20 and get 32; 100 more need 110, which 32 cannot hold,
// so they get 2 * 128 = 256. The sum is made in 64 bits so that it cannot wrap before the limit is
// tested.
void ByteBuffer::Grow(int n) {
    std::int64_t future = static_cast<std::int64_t>(writeIndex) + n;
    if (future > (1 << 30)) throw IndexOutOfRangeException();  // beyond anything a frame can hold
    int size = static_cast<int>(buf.size());
    int grown = 2 * FixLength(size);
    if (grown < future) grown = 2 * FixLength(static_cast<int>(future));
    buf.resize(static_cast<std::size_t>(grown));
    hasStorage = true;
    capacity = grown;
}

void ByteBuffer::WriteBytes(const std::vector<std::uint8_t>& bytes, int startIndex, int length) {
    if (startIndex < 0 || length > Len(bytes)) throw IndexOutOfRangeException();
    WriteBytes(bytes.data(), startIndex, length);
}

void ByteBuffer::WriteBytes(const std::uint8_t* bytes, int startIndex, int length) {
    // `length` is an end index: startIndex 2 with length 6 copies 4 bytes.
    int count = length - startIndex;
    if (count <= 0) return;
    EnsureRoom(count);
    std::memcpy(buf.data() + writeIndex, bytes + startIndex, static_cast<std::size_t>(count));
    writeIndex += count;
}

void ByteBuffer::Write(const ByteBuffer* other) {
    if (other == nullptr || other->ReadableBytes() < 1) return;
    WriteBytes(other->buf.data(), 0, other->writeIndex);
}

// The float's bit pattern is written as an integer, so it gets the same byte order as the
// integers: 1.0f becomes 3F 80 00 00.
void ByteBuffer::WriteFloat(float value) {
    PutBE(std::bit_cast<std::uint32_t>(value), 4);
}
void ByteBuffer::WriteDouble(double value) {
    PutBE(std::bit_cast<std::uint64_t>(value), 8);
}

void ByteBuffer::WriteValue(std::int32_t value, DataType type) {
    switch (type) {
        case DataType::BYTE:
            WriteByte(value);
            break;
        case DataType::SHORT:
            WriteShort(static_cast<std::int16_t>(value));
            break;
        case DataType::LONG:
            WriteLong(value);
            break;
        default:
            WriteInt(value);
            break;
    }
}

// The prefix counts bytes, not characters. A 300-byte string with a BYTE prefix goes out as 255
// followed by its first 255 bytes.
void ByteBuffer::WriteUTF8String(std::string_view content, DataType lenType) {
    int count = static_cast<int>(content.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    // Longer strings than the prefix can describe are cut, so the prefix always matches the bytes.
    switch (lenType) {
        case DataType::BYTE:
            count = std::min(count, 255);
            break;
        case DataType::SHORT:
            // The largest length ReadShort gives back as positive; anything above would be read as
            // negative and refused by CheckRange.
            count = std::min(count, 32767);
            break;
        default:
            break;
    }
    WriteValue(count, lenType == DataType::LONG ? DataType::INT : lenType);
    WriteBytes(bytes, 0, count);
}

// The bound is the storage size, not the writer index, so a reader that must stop at the written
// data has to look at ReadableBytes first. Adding in 64 bits keeps a large index plus length from
// wrapping past the test.
void ByteBuffer::CheckRange(int index, int len) const {
    if (index < 0 || len < 0 ||
        static_cast<std::int64_t>(index) + len > static_cast<std::int64_t>(buf.size()))
        throw IndexOutOfRangeException();
}

std::uint64_t ByteBuffer::PeekBE(int index, int width) const {
    CheckRange(index, width);
    std::uint64_t v = 0;
    const std::uint8_t* p = buf.data() + index;
    // Each step moves the earlier bytes up by eight bits: 01 02 gives 0x01, then 0x0102, which is
    // 258. Callers cast the result to the signedness they need.
    for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}

std::uint8_t ByteBuffer::ReadByte() {
    std::uint8_t v = GetByte(readIndex);
    ++readIndex;
    return v;
}

std::uint8_t ByteBuffer::GetByte(int index) const {
    CheckRange(index, 1);
    return buf[static_cast<std::size_t>(index)];
}

void ByteBuffer::ReadBytes(std::uint8_t* disbytes, int disstart, int len) {
    CheckRange(readIndex, len);
    // Only the source range has been checked; for this raw pointer the caller vouches for the room
    // at the destination.
    if (len > 0) std::memcpy(disbytes + disstart, buf.data() + readIndex, static_cast<std::size_t>(len));
    readIndex += len;
}

void ByteBuffer::ReadBytes(std::vector<std::uint8_t>& disbytes, int disstart, int len) {
    if (disstart < 0 || len < 0 ||
        static_cast<std::size_t>(disstart) + static_cast<std::size_t>(len) > disbytes.size())
        throw IndexOutOfRangeException();
    ReadBytes(disbytes.data(), disstart, len);
}

float ByteBuffer::ReadFloat() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(TakeBE(4)));
}
double ByteBuffer::ReadDouble() {
    return std::bit_cast<double>(TakeBE(8));
}
float ByteBuffer::GetFloat(int index) const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(PeekBE(index, 4)));
}
double ByteBuffer::GetDouble(int index) const {
    return std::bit_cast<double>(PeekBE(index, 8));
}

std::int32_t ByteBuffer::ReadValue(DataType type) {
    switch (type) {
        case DataType::BYTE:
            return ReadByte();
        case DataType::SHORT:
            return ReadShort();
        case DataType::INT:
            return ReadInt();
        case DataType::LONG:
            // Keeps the low 32 bits of the eight bytes read.
            return static_cast<std::int32_t>(ReadLong());
    }
    return -1;
}

std::string ByteBuffer::ReadUTF8String(int len) {
    CheckRange(readIndex, len);
    std::string s(reinterpret_cast<const char*>(buf.data()) + readIndex, static_cast<std::size_t>(len));
    readIndex += len;
    return s;
}

std::string ByteBuffer::ReadUTF8String(DataType lenType) {
    // A negative prefix, such as FF FF read as SHORT, gives length -1, and CheckRange throws; the
    // prefix itself has been consumed by then.
    return ReadUTF8String(ReadValue(lenType));
}

std::string ByteBuffer::ReadUTF() {
    return ReadUTF8String(static_cast<int>(ReadShort()));
}

std::vector<std::uint8_t> ByteBuffer::Get(int index, int len) const {
    CheckRange(index, len);
    std::vector<std::uint8_t> out(buf.begin() + index, buf.begin() + index + len);
    // The whole range is turned round as one value: 00 00 00 05 becomes 05 00 00 00, ready to be
    // copied into a native int. A run of several numbers would also come out in reverse order.
    if constexpr (std::endian::native == std::endian::little) std::reverse(out.begin(), out.end());
    return out;
}

std::vector<std::uint8_t> ByteBuffer::Read(int len) {
    auto out = Get(readIndex, len);
    readIndex += len;
    return out;
}

// Starts at index 0 whatever the reader index is. The clamp matters because WriterIndex(int) can
// place the writer beyond the storage.
std::vector<std::uint8_t> ByteBuffer::ToArray() const {
    return std::vector<std::uint8_t>(
        buf.begin(),
        buf.begin() + std::min<std::size_t>(buf.size(), static_cast<std::size_t>(std::max(writeIndex, 0))));
}

// Takes just the unread bytes, so the copy's indexes start afresh, whereas Clone keeps the whole
// storage, indexes and marks. The pool flag is carried over, so Dispose may put the copy in the
// pool even though it did not come from there.
std::unique_ptr<ByteBuffer> ByteBuffer::Copy() const {
    int n = ReadableBytes();
    if (n <= 0 || !hasStorage) {
        auto empty = std::make_unique<ByteBuffer>(16);
        empty->isPool = isPool;
        return empty;
    }
    CheckRange(readIndex, n);
    auto b = Allocate(buf.data() + readIndex, n, false);
    b->isPool = isPool;
    return b;
}

std::unique_ptr<ByteBuffer> ByteBuffer::Clone() const {
    if (!hasStorage) return std::make_unique<ByteBuffer>(16);
    auto b = std::make_unique<ByteBuffer>(*this);
    return b;
}

void ByteBuffer::Clear() {
    std::fill(buf.begin(), buf.end(), 0);
    readIndex = writeIndex = markReadIndex = markWirteIndex = 0;
    capacity = static_cast<int>(buf.size());
}
