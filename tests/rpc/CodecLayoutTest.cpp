// The one-piece struct writer against bytes written out by hand: the same bytes for every length
// of text it copies in its own way, and over a transport that is not memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/Codec.h"
#include "rpc/PlayerList.h"
#include "rpc/RpcBodyTransports.h"

namespace {

// The room's bytes written out by hand, field by field.
std::vector<std::uint8_t> ByHand(const PlayerList& r) {
    std::vector<std::uint8_t> b;
    auto i32 = [&](std::int32_t v) {
        // Highest byte first, so 258 becomes 00 00 01 02. The cast to unsigned lets negative
        // values give their two's-complement bytes.
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> s));
    };
    // A header is the type followed by a two-byte id, whose high byte is 0 for the small ids used
    // here.
    auto field = [&](std::uint8_t type, std::uint8_t id) { b.insert(b.end(), {type, 0, id}); };
    auto str = [&](const std::string& s) {
        i32(static_cast<std::int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    field(17, 1);
    // A list's header is followed by the element type and a four-byte count, before the players
    // themselves.
    b.push_back(12);
    i32(static_cast<std::int32_t>(r.Players.size()));
    for (const RpcPlayer& p : r.Players) {
        field(8, 1);
        i32(p.Id);
        field(11, 2);
        str(p.Name);
        field(11, 3);
        str(p.Photo);
        field(8, 4);
        i32(p.Status);
        // A zero byte ends each player's fields, as another one ends the room's.
        b.push_back(0);
    }
    field(8, 2);
    i32(r.MasterId);
    field(11, 3);
    str(r.RoomId);
    b.push_back(0);
    return b;
}

std::vector<std::uint8_t> Written(const RpcSerializable& record) {
    RpcBodyEndodeTransport t;
    TBinaryProtocol p(&t);
    // Two bytes already in the buffer show that the writer appends; they are cut off again before
    // the result is returned.
    t.Write(reinterpret_cast<const std::uint8_t*>("xy"), 0, 2);  // appended after what is there
    Codec::WriteStruct(p, &record);
    std::vector<std::uint8_t> b = t.GetBuffer();
    EXPECT_EQ(b[0], 'x');
    return {b.begin() + 2, b.end()};
}

// A transport that only passes bytes on, as a connection's does.
class Collect : public TTransport {
  public:
    bool IsOpen() override { return true; }
    void Open() override {}
    void Close() override {}
    int Read(std::uint8_t*, int, int) override { return 0; }
    void Write(const std::uint8_t* buf, int off, int len) override {
        bytes.insert(bytes.end(), buf + off, buf + off + len);
    }
    void Flush() override {}
    std::vector<std::uint8_t> bytes;
};

PlayerList Room(std::size_t textLength, std::size_t players) {
    PlayerList room;
    for (std::size_t i = 0; i < players; ++i) {
        RpcPlayer p;
        p.Id = -static_cast<std::int32_t>(i) - 100000;
        p.Name = std::string(textLength, static_cast<char>('a' + i % 26));
        // The letters change with position and player, so a block copied to the wrong place shows
        // up, which a run of one letter would hide.
        for (std::size_t k = 0; k < p.Name.size(); ++k) p.Name[k] = static_cast<char>('A' + (k * 7 + i) % 50);
        // Photo lengths grow with the index, so eight players also cover the seven lengths above
        // textLength.
        p.Photo = std::string(textLength + i, 'p');
        // Gives each byte its own value, as 2 gives 02 04 06 08. The product fits 32 bits up to
        // index 127.
        p.Status = static_cast<std::int32_t>(i) * 0x01020304;
        room.Players.push_back(p);
    }
    room.MasterId = 0x7f000001;
    room.RoomId = std::string(textLength, 'r');
    return room;
}

TEST(CodecLayout, OnePieceWriterWritesTheFieldByFieldBytes) {
    // Lengths lie just below, at and just above 4, 8, 16, 32 and 64, where a copy done in blocks
    // would change its way of working.
    for (std::size_t len :
         {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 300u}) {
        for (std::size_t players : {0u, 1u, 8u}) {
            const PlayerList room = Room(len, players);
            const auto want = ByHand(room);
            EXPECT_EQ(Written(room), want) << "texts of " << len << " bytes, " << players << " players";
            Collect c;
            TBinaryProtocol p(&c);
            Codec::WriteStruct(p, &room);
            EXPECT_EQ(c.bytes, want) << "over a plain transport, texts of " << len;
            PlayerList back;
            // Reading starts from the hand-made bytes, so a mistake shared by writer and reader
            // cannot cancel out.
            RpcBodyDecodeTransport in(want);
            TBinaryProtocol r(&in);
            Codec::ReadStruct(r, back);
            EXPECT_EQ(back, room) << len;
        }
    }
}

}  // namespace
