#pragma once
// Growable big-endian byte buffer used to build and parse frames, with a process-wide pool of
// idle buffers. A buffer is used by one thread at a time; only the pool is shared (under its lock).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Width of a value or of a length prefix.
enum class DataType : std::int32_t { BYTE = 1, SHORT = 2, INT = 3, LONG = 4 };

class ByteBuffer {
  public:
    static constexpr int poolMaxCount = 200;

    // Use Allocate: pooled buffers are handed out and taken back as unique_ptrs.
    ByteBuffer() = default;
    explicit ByteBuffer(int capacity);

    static std::unique_ptr<ByteBuffer> Allocate(int capacity, bool fromPool = false);
    static std::unique_ptr<ByteBuffer> Allocate(const std::vector<std::uint8_t>& bytes,
                                                bool fromPool = false);
    static std::unique_ptr<ByteBuffer> Allocate(const std::uint8_t* bytes, int length, bool fromPool = false);

    // Gives a buffer back: a pooled one goes to the pool (cleared) while it has room, and `buffer`
    // becomes empty; any other buffer releases its storage and stays in `buffer`.
    static void Dispose(std::unique_ptr<ByteBuffer>& buffer);
    // Releases the storage (what Dispose does for a buffer that is not pooled).
    void ReleaseStorage();

    static int PoolCount();
    static void ClearPool();

    // Appending.
    void WriteBytes(const std::vector<std::uint8_t>& bytes) { WriteBytes(bytes.data(), 0, Len(bytes)); }
    void WriteBytes(const std::vector<std::uint8_t>& bytes, int length) {
        WriteBytes(bytes.data(), 0, length);
    }
    // Bytes from startIndex up to, not including, index `length`.
    void WriteBytes(const std::vector<std::uint8_t>& bytes, int startIndex, int length);
    void WriteBytes(const std::uint8_t* bytes, int startIndex, int length);
    void Write(const ByteBuffer* other);
    void WriteByte(int value) { Put1(static_cast<std::uint8_t>(value)); }
    void WriteShort(std::int16_t value) { PutBE(static_cast<std::uint16_t>(value), 2); }
    void WriteUshort(std::uint16_t value) { PutBE(value, 2); }
    void WriteInt(std::int32_t value) { PutBE(static_cast<std::uint32_t>(value), 4); }
    void WriteUint(std::uint32_t value) { PutBE(value, 4); }
    void WriteLong(std::int64_t value) { PutBE(static_cast<std::uint64_t>(value), 8); }
    void WriteUlong(std::uint64_t value) { PutBE(value, 8); }
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteChar(char16_t value) { PutBE(value, 2); }
    void WriteBoolean(bool value) { Put1(value ? 1 : 0); }
    void WriteValue(std::int32_t value, DataType type);
    void WriteUTF8String(std::string_view content, DataType lenType);
    void WriteUTF(std::string_view content) { WriteUTF8String(content, DataType::SHORT); }

    // Reading at readIndex (advancing).
    std::uint8_t ReadByte();
    void ReadBytes(std::uint8_t* disbytes, int disstart, int len);
    void ReadBytes(std::vector<std::uint8_t>& disbytes, int disstart, int len);
    std::int16_t ReadShort() { return static_cast<std::int16_t>(TakeBE(2)); }
    std::uint16_t ReadUshort() { return static_cast<std::uint16_t>(TakeBE(2)); }
    char16_t ReadChar() { return static_cast<char16_t>(TakeBE(2)); }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(TakeBE(4)); }
    std::uint32_t ReadUint() { return static_cast<std::uint32_t>(TakeBE(4)); }
    float ReadFloat();
    std::int64_t ReadLong() { return static_cast<std::int64_t>(TakeBE(8)); }
    std::uint64_t ReadUlong() { return TakeBE(8); }
    double ReadDouble();
    bool ReadBoolean() { return ReadByte() != 0; }
    std::int32_t ReadValue(DataType type);
    std::string ReadUTF8String(int len);
    std::string ReadUTF8String(DataType lenType);
    std::string ReadUTF();

    // Bytes from index (or readIndex) in the machine's byte order: reversed on little-endian.
    std::vector<std::uint8_t> Get(int index, int len) const;
    std::vector<std::uint8_t> Read(int len);

    // Reading at an absolute index (not advancing).
    std::uint8_t GetByte(int index) const;
    std::uint8_t GetByte() const { return GetByte(readIndex); }
    std::int32_t GetShort(int index) const { return static_cast<std::int16_t>(PeekBE(index, 2)); }
    std::int32_t GetShort() const { return GetShort(readIndex); }
    std::int32_t GetUshort(int index) const { return static_cast<std::uint16_t>(PeekBE(index, 2)); }
    std::int32_t GetUshort() const { return GetUshort(readIndex); }
    std::int32_t GetInt(int index) const { return static_cast<std::int32_t>(PeekBE(index, 4)); }
    std::int32_t GetInt() const { return GetInt(readIndex); }
    std::uint32_t GetUint(int index) const { return static_cast<std::uint32_t>(PeekBE(index, 4)); }
    std::uint32_t GetUint() const { return GetUint(readIndex); }
    std::int64_t GetLong(int index) const { return static_cast<std::int64_t>(PeekBE(index, 8)); }
    std::int64_t GetLong() const { return GetLong(readIndex); }
    std::uint64_t GetUlong(int index) const { return PeekBE(index, 8); }
    std::uint64_t GetUlong() const { return GetUlong(readIndex); }
    float GetFloat(int index) const;
    float GetFloat() const { return GetFloat(readIndex); }
    double GetDouble(int index) const;
    double GetDouble() const { return GetDouble(readIndex); }
    char16_t GetChar(int index) const { return static_cast<char16_t>(PeekBE(index, 2)); }
    char16_t GetChar() const { return GetChar(readIndex); }
    bool GetBoolean(int index) const { return GetByte(index) != 0; }
    bool GetBoolean() const { return GetBoolean(readIndex); }

    int ReaderIndex() const { return readIndex; }
    void ReaderIndex(int value) {
        if (value >= 0) readIndex = value;
    }
    int WriterIndex() const { return writeIndex; }
    void WriterIndex(int value) {
        if (value >= 0) writeIndex = value;
    }
    void MarkReaderIndex() { markReadIndex = readIndex; }
    void ResetReaderIndex() { readIndex = markReadIndex; }
    void MarkWriterIndex() { markWirteIndex = writeIndex; }
    void ResetWriterIndex() { writeIndex = markWirteIndex; }
    int ReadableBytes() const { return writeIndex - readIndex; }
    int Capacity() const { return capacity; }
    bool IsPool() const { return isPool; }
    bool HasStorage() const { return hasStorage; }
    int StorageSize() const { return static_cast<int>(buf.size()); }

    std::vector<std::uint8_t> ToArray() const;
    std::unique_ptr<ByteBuffer> Copy() const;
    std::unique_ptr<ByteBuffer> Clone() const;
    void Clear();

    // Direct access for the codec's hot paths: the storage and the readable region.
    const std::uint8_t* Data() const { return buf.data(); }
    std::uint8_t* Data() { return buf.data(); }
    // Makes room for n more bytes and returns where they go; the caller then calls Advance(n).
    std::uint8_t* Reserve(int n) {
        EnsureRoom(n);
        return buf.data() + writeIndex;
    }
    void Advance(int n) { writeIndex += n; }

  private:
    static int Len(const std::vector<std::uint8_t>& v) { return static_cast<int>(v.size()); }
    static int FixLength(int v);
    void EnsureRoom(int n) {
        if (static_cast<std::int64_t>(writeIndex) + n > static_cast<std::int64_t>(buf.size())) Grow(n);
    }
    void Grow(int n);
    void Put1(std::uint8_t v) {
        EnsureRoom(1);
        buf[static_cast<std::size_t>(writeIndex++)] = v;
    }
    void PutBE(std::uint64_t v, int width) {
        EnsureRoom(width);
        std::uint8_t* p = buf.data() + writeIndex;
        for (int i = width - 1; i >= 0; --i) {
            p[i] = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
        writeIndex += width;
    }
    void CheckRange(int index, int len) const;
    std::uint64_t PeekBE(int index, int width) const;
    std::uint64_t TakeBE(int width) {
        std::uint64_t v = PeekBE(readIndex, width);
        readIndex += width;
        return v;
    }

    std::vector<std::uint8_t> buf;
    bool hasStorage = true;
    int readIndex = 0;
    int writeIndex = 0;
    int markReadIndex = 0;
    int markWirteIndex = 0;
    int capacity = 0;
    bool isPool = false;
};
