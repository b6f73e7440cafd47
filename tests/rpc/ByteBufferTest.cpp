/*
 * Checks a byte buffer's big-endian encodings, its separate read and write positions, its growth
 * and its reuse through a pool. Expected contents are mostly hex text, turned into bytes by Hex
 * and back by ToHex for comparison. Reads move the reader index, while the Get calls leave it
 * alone. The pool is shared by the whole process, so the pool test empties it before and after its
 * work. Dispose takes the caller's pointer by reference and may leave it holding an emptied
 * buffer.
 */
#include "rpc/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>

#include "RpcTestUtil.h"
#include "rpc/RpcErrors.h"

namespace {

// Starts with no storage, so a case that writes anything also makes the buffer grow.
Bytes Written(const std::function<void(ByteBuffer&)>& write) {
    auto b = ByteBuffer::Allocate(0);
    write(*b);
    return b->ToArray();
}

}  // namespace

TEST(ByteBuffer, WritesBigEndianEncodings) {
    const struct {
        const char* what;
        std::function<void(ByteBuffer&)> write;
        const char* want;
    } cases[] = {
        {"WriteInt(1)", [](ByteBuffer& b) { b.WriteInt(1); }, "00 00 00 01"},
        {"WriteShort(-2)", [](ByteBuffer& b) { b.WriteShort(-2); }, "FF FE"},
        {"WriteBoolean(true)", [](ByteBuffer& b) { b.WriteBoolean(true); }, "01"},
        {"WriteDouble(1.0)", [](ByteBuffer& b) { b.WriteDouble(1.0); }, "3F F0 00 00 00 00 00 00"},
        {"WriteFloat(1.0)", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, "3F 80 00 00"},
        {"WriteLong", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, "01 02 03 04 05 06 07 08"},
        {"WriteChar", [](ByteBuffer& b) { b.WriteChar(u'\u4e2d'); }, "4E 2D"},
        {"WriteByte keeps low 8 bits", [](ByteBuffer& b) { b.WriteByte(0x1FF); }, "FF"},
        {"WriteValue(-1, LONG)", [](ByteBuffer& b) { b.WriteValue(-1, DataType::LONG); },
         "FF FF FF FF FF FF FF FF"},
        {"WriteValue(-1, BYTE)", [](ByteBuffer& b) { b.WriteValue(-1, DataType::BYTE); }, "FF"},
        {"WriteValue(258, SHORT)", [](ByteBuffer& b) { b.WriteValue(258, DataType::SHORT); }, "01 02"},
        {"WriteValue(1, INT)", [](ByteBuffer& b) { b.WriteValue(1, DataType::INT); }, "00 00 00 01"},
        {"UTF8 BYTE", [](ByteBuffer& b) { b.WriteUTF8String("abc", DataType::BYTE); }, "03 61 62 63"},
        {"UTF8 SHORT", [](ByteBuffer& b) { b.WriteUTF8String("abc", DataType::SHORT); }, "00 03 61 62 63"},
        {"UTF8 INT", [](ByteBuffer& b) { b.WriteUTF8String("abc", DataType::INT); }, "00 00 00 03 61 62 63"},
        {"WriteUTF is SHORT", [](ByteBuffer& b) { b.WriteUTF("\xC3\xA9"); }, "00 02 C3 A9"},
        {"WriteBytes range",
         [](ByteBuffer& b) {
             // The second number is an end, not a length: from 1 up to but not including 3 gives
             // the bytes 2 and 3.
             b.WriteBytes(Bytes{1, 2, 3, 4}, 1, 3);
         },
         "02 03"},
        {"WriteBytes length",
         [](ByteBuffer& b) {
             b.WriteBytes(Bytes{1, 2, 3, 4}, 2);
         },
         "01 02"},
        {"WriteBytes nothing",
         [](ByteBuffer& b) {
             b.WriteBytes(Bytes{1, 2}, 0);
         },
         ""},
    };
    // Both sides pass through ToHex, so spacing in the table does not matter and a failure prints
    // readable hex.
    for (const auto& c : cases) EXPECT_EQ(ToHex(Written(c.write)), ToHex(Hex(c.want))) << c.what;
}

TEST(ByteBuffer, ReadsWhatWasWrittenAndGetsWithoutAdvancing) {
    // In order: one byte FF, the short FF FF, the int 5, the double 1.0, then a short length 3 and
    // "abc", 20 bytes in all.
    auto b = ByteBuffer::Allocate(Hex("FF FF FF 00 00 00 05 3F F0 00 00 00 00 00 00 00 03 61 62 63"));
    EXPECT_EQ(b->GetShort(), -1);
    EXPECT_EQ(b->GetUshort(), 0xFFFF);
    EXPECT_EQ(b->ReaderIndex(), 0);
    // A BYTE is read unsigned and gives 255, while a SHORT keeps its sign and gives -1.
    EXPECT_EQ(b->ReadValue(DataType::BYTE), 255);
    EXPECT_EQ(b->ReadValue(DataType::SHORT), -1);
    EXPECT_EQ(b->ReadInt(), 5);
    EXPECT_DOUBLE_EQ(b->ReadDouble(), 1.0);
    EXPECT_EQ(b->ReadUTF(), "abc");
    EXPECT_EQ(b->ReadableBytes(), 0);
    // A type that is not known gives -1 instead of an exception, even with nothing left to read.
    EXPECT_EQ(b->ReadValue(static_cast<DataType>(9)), -1);
    EXPECT_EQ(b->GetInt(3), 5);
}

// One byte is written into storage of eight, yet a second read succeeds. GetLong(1) would need
// bytes 1 to 8, one past the end, and throws.
TEST(ByteBuffer, ReadsAreBoundedByStorageNotWriteIndex) {
    auto b = ByteBuffer::Allocate(8);
    b->WriteByte(7);
    EXPECT_EQ(b->ReadByte(), 7);
    EXPECT_EQ(b->ReadByte(), 0) << "storage never written reads as 0";
    EXPECT_THROW(b->GetLong(1), IndexOutOfRangeException);
    EXPECT_THROW(b->ReadUTF8String(-1), IndexOutOfRangeException);
}

// Get and Read return the bytes reversed, which is the order of a little-endian machine; Read(2)
// takes 01 02 and hands back 02 01.
TEST(ByteBuffer, GetReturnsMachineOrder) {
    auto b = ByteBuffer::Allocate(Hex("01 02 03"));
    EXPECT_EQ(b->Get(0, 3), (Bytes{3, 2, 1}));
    EXPECT_EQ(b->Read(2), (Bytes{2, 1}));
    EXPECT_EQ(b->ReaderIndex(), 2);
}

TEST(ByteBuffer, GrowsToPowersOfTwo) {
    const struct {
        // 10 + 6 exactly fills 16 and keeps it, while 10 + 7 needs 17 and goes to 32. The result
        // need not be the smallest power that fits: 100 bytes from empty storage give 256, not
        // 128.
        int start, fill, append, want;
    } cases[] = {{13, 13, 5, 32}, {0, 0, 100, 256}, {16, 10, 6, 16}, {16, 10, 7, 32}, {3, 0, 5, 8}};
    for (const auto& c : cases) {
        auto b = ByteBuffer::Allocate(c.start);
        b->WriteBytes(Bytes(static_cast<std::size_t>(c.fill), 1));
        b->WriteBytes(Bytes(static_cast<std::size_t>(c.append), 2));
        EXPECT_EQ(b->Capacity(), c.want) << c.start << "+" << c.fill << "+" << c.append;
        EXPECT_EQ(b->WriterIndex(), c.fill + c.append);
    }
}

TEST(ByteBuffer, IndexSettersIgnoreNegativeAndMarksRestore) {
    auto b = ByteBuffer::Allocate(Hex("01 02 03 04"));
    b->ReaderIndex(2);
    b->ReaderIndex(-1);
    EXPECT_EQ(b->ReaderIndex(), 2);
    b->MarkReaderIndex();
    b->ReadByte();
    b->ResetReaderIndex();
    EXPECT_EQ(b->ReaderIndex(), 2);
    b->WriterIndex(-5);
    // A buffer made from bytes counts them as written, so its writer index starts at 4 and the
    // refused -5 leaves it there.
    EXPECT_EQ(b->WriterIndex(), 4);
    b->MarkWriterIndex();
    b->WriteByte(9);
    b->ResetWriterIndex();
    EXPECT_EQ(b->WriterIndex(), 4);
}

TEST(ByteBuffer, CopyCloneAndToArray) {
    auto b = ByteBuffer::Allocate(Hex("0A 0B 0C"));
    b->ReadByte();
    EXPECT_EQ(b->ToArray(), Hex("0A 0B 0C")) << "ToArray includes bytes already read";
    auto copy = b->Copy();
    // Copy takes just the unread bytes and starts afresh, whereas Clone keeps the read bytes and
    // the reader index too.
    EXPECT_EQ(copy->ToArray(), Hex("0B 0C"));
    EXPECT_EQ(copy->Capacity(), 2);
    auto clone = b->Clone();
    EXPECT_EQ(clone->ReaderIndex(), 1);
    EXPECT_EQ(clone->ToArray(), Hex("0A 0B 0C"));
    // Reads the last two bytes merely to use them up; the temporary array lives until the end of
    // this statement.
    b->ReadBytes(Bytes(2).data(), 0, 2);
    auto empty = b->Copy();
    // With nothing left to copy the result still gets storage, of 16 bytes.
    EXPECT_EQ(empty->Capacity(), 16);
    EXPECT_EQ(empty->ReadableBytes(), 0);
}

TEST(ByteBuffer, PoolIsLastInFirstOutAndBounded) {
    ByteBuffer::ClearPool();
    auto a = ByteBuffer::Allocate(10, true);
    auto b = ByteBuffer::Allocate(20, true);
    // Kept because Dispose takes the buffer away from b, and the address is needed to recognise it
    // later.
    ByteBuffer* bRaw = b.get();
    // Leaves non-zero bytes in the first buffer, so the later check for 0 can tell whether it was
    // cleared.
    a->WriteInt(42);
    ByteBuffer::Dispose(a);
    ByteBuffer::Dispose(b);
    EXPECT_EQ(ByteBuffer::PoolCount(), 2);
    auto again = ByteBuffer::Allocate(500, true);
    EXPECT_EQ(again.get(), bRaw) << "the last returned comes back first";
    EXPECT_EQ(again->Capacity(), 20) << "a pooled buffer keeps its own size";
    EXPECT_TRUE(again->IsPool());
    auto other = ByteBuffer::Allocate(500, true);
    EXPECT_EQ(other->WriterIndex(), 0);
    EXPECT_EQ(other->GetInt(0), 0) << "returned buffers are cleared";

    // Fill the pool to its limit: one more pooled buffer releases its storage instead.
    ByteBuffer::ClearPool();
    std::vector<std::unique_ptr<ByteBuffer>> held;
    // All are made while the pool is empty, so each is a new object of 8 bytes; one more than the
    // limit leaves the last without a place.
    for (int i = 0; i < ByteBuffer::poolMaxCount + 1; ++i) held.push_back(ByteBuffer::Allocate(8, true));
    for (int i = 0; i < ByteBuffer::poolMaxCount; ++i) ByteBuffer::Dispose(held[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ByteBuffer::PoolCount(), ByteBuffer::poolMaxCount);
    auto& last = held.back();
    ByteBuffer::Dispose(last);
    ASSERT_TRUE(last) << "not pooled, so the caller keeps the released object";
    EXPECT_EQ(last->Capacity(), 0);
    EXPECT_FALSE(last->HasStorage());
    EXPECT_EQ(ByteBuffer::PoolCount(), ByteBuffer::poolMaxCount);
    ByteBuffer::ClearPool();
}

TEST(ByteBuffer, DisposeOfPlainBufferReleasesStorage) {
    auto b = ByteBuffer::Allocate(Hex("01 02"));
    ByteBuffer::Dispose(b);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Capacity(), 0);
    EXPECT_EQ(b->WriterIndex(), 0);
    // The object itself stays usable after its release, but has no bytes, so any read is out of
    // range.
    EXPECT_THROW(b->ReadByte(), IndexOutOfRangeException);
}
