// Byte-exact frames and bodies, and decoding of bodies into values and records.
#include <gtest/gtest.h>

#include "RpcTestUtil.h"
#include "rpc/Codec.h"
#include "rpc/PlayerList.h"
#include "rpc/RpcBody.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/StringHashCode.h"
#include "support/LogCapture.h"

namespace {

RpcValue IntArray(std::vector<std::int32_t> v) {
    return ToRpcValue(v);
}

// Only the body is returned, that is the argument fields and the closing 00, because Encode leaves
// the head in a separate buffer. The default type, sequence number and method therefore don't show
// up in the bytes compared here.
Bytes EncodeArgs(std::vector<RpcValue> args, std::uint8_t type = 4, std::int32_t seq = 3,
                 const char* method = "playerServer.login") {
    RpcRequest r;
    r.reqArgs = std::move(args);
    r.requestType = type;
    r.seqId = seq;
    r.serviceMethodName = StringHashCode(method);
    r.Encode();
    return r.body->binary;
}

// Wraps hand-written body bytes in a frame, so a test can feed Decode input that the encoder would
// not produce. The three head fields are set before makeToBinary, which turns them into
// head.binary.
std::shared_ptr<RpcBody> Frame(std::uint8_t type, std::int32_t seq, Bytes body) {
    auto b = RpcBody::NewEmpty();
    b->head.serviceMethodName = 1;
    b->head.type = type;
    b->head.seqid = seq;
    b->head.makeToBinary();
    b->binary = std::move(body);
    return b;
}

// Ids count up from 100001 and Status cycles through 0, 1, 2. Up to nine players, all names have 8
// characters and all photo texts 40, which keeps the size of the encoded room easy to work out.
PlayerList SampleRoom(int n) {
    PlayerList room;
    for (int i = 0; i < n; ++i) {
        RpcPlayer p;
        p.Id = 100001 + i;
        p.Name = "Player0" + std::to_string(i + 1);
        p.Photo = "https://img.example.com/photo/10000" + std::to_string(i + 1) + ".jpg";
        p.Status = i % 3;
        room.Players.push_back(p);
    }
    room.MasterId = 100001;
    room.RoomId = "R20240117-0042";
    return room;
}

// Yields the record's fields and its own closing 00, but no field header in front. A caller that
// embeds the record must supply that header, as the response test does with 0C 00 00.
Bytes StructBytes(const RpcSerializable& rec) {
    RpcBodyEndodeTransport t;
    TBinaryProtocol p(&t);
    Codec::WriteStruct(p, &rec);
    return t.GetBuffer();
}

// Fills a default-constructed T, so a property whose field is missing from the bytes keeps its
// default. Bytes left over after the record's stop are not looked at.
template <class T>
T ReadRecord(const Bytes& bytes) {
    RpcBodyDecodeTransport t(bytes);
    TBinaryProtocol p(&t);
    T out;
    Codec::ReadStruct(p, out);
    return out;
}

}  // namespace

// Each UTF-16 unit is added to 31 times the running value, kept in 32 signed bits. For "abc": 97,
// then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354. Units are not UTF-8 bytes: the two BMP
// characters give 20013 * 31 + 25991 = 646394. These values go out as method keys, so a change
// here changes the wire format.
TEST(StringHashCode, PolynomialOverUtf16WithWrapAround) {
    const struct {
        const char* in;
        std::int32_t want;
    } cases[] = {
        {"", 0},
        {"abc", 96354},
        {"playerServer.login", -2023427457},
        {"GameCallback.question", 1864233341},
        {"heartbeat", 200896764},
        {"\xE4\xB8\xAD\xE6\x96\x87", 646394},  // two BMP characters
        {"\xF0\x9F\x98\x80x", 54959989},       // a surrogate pair counts as two code units
    };
    for (const auto& c : cases) EXPECT_EQ(StringHashCode(c.in), c.want) << c.in;
}

TEST(RpcFrame, HeadAndFrameBytes) {
    auto body = Frame(4, 7, Hex("00"));
    EXPECT_EQ(ToHex(body->head.binary), "00 00 00 01 04 00 00 00 07 00 00 00 00");
    Bytes frame = body->ToBinary();
    // The head and the body each follow their own big-endian length: 4 + 13 + 4 + 1 = 22 bytes.
    EXPECT_EQ(frame, Concat({Hex("00 00 00 0D"), body->head.binary, Hex("00 00 00 01 00")}));
    EXPECT_EQ(frame.size(), 22u);

    auto parsed = RpcBody::FromBuffer(frame);
    EXPECT_EQ(parsed->head.serviceMethodName, 1);
    EXPECT_EQ(parsed->head.type, 4);
    EXPECT_EQ(parsed->head.seqid, 7);
    EXPECT_EQ(parsed->head.binary, body->head.binary);
    EXPECT_EQ(parsed->binary, Hex("00"));
}

TEST(RpcFrame, RefusesEmptyAndTruncatedFrames) {
    try {
        RpcBody::FromBuffer(Bytes{});
        FAIL() << "empty frame accepted";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "buf is null");
    }
    Bytes frame = Frame(4, 7, Hex("08 00 01 00 00 00 05 00"))->ToBinary();
    // The frame has 4 + 13 + 4 + 8 = 29 bytes, so cuts 1 to 28 try every shorter prefix, including
    // one that ends inside a length and one that ends right after the head.
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        Bytes part(frame.begin(), frame.begin() + static_cast<long>(cut));
        EXPECT_THROW(RpcBody::FromBuffer(part), TException) << "cut at " << cut;
    }
    // A body length far beyond the frame is refused without allocating it.
    Bytes huge = Concat({Hex("00 00 00 0D"), Frame(4, 7, {})->head.binary, Hex("7F FF FF FF 00")});
    EXPECT_THROW(RpcBody::FromBuffer(huge), IndexOutOfRangeException);
    // The four FF bytes read as a head length of -1, which has to be refused before it is used as
    // a size or an offset.
    Bytes negativeHead = Hex("FF FF FF FF 00 00");
    EXPECT_THROW(RpcBody::FromBuffer(negativeHead), IndexOutOfRangeException);
}

// A field is a type byte, a two-byte id, then the value, and a single 00 ends the list. The id is
// the argument's position plus one, and an absent argument is left out without renumbering the
// rest: in [7, absent, "x"] the text still gets id 3. A list value starts with its element type
// and a four-byte count.
TEST(RpcRequest, EncodesArgumentsAsFields) {
    const struct {
        const char* what;
        std::vector<RpcValue> args;
        const char* want;
    } cases[] = {
        {"[12345]", {12345}, "08 00 01 00 00 30 39 00"},
        {"[7, absent, \"x\"]", {7, RpcValue(), "x"}, "08 00 01 00 00 00 07 0B 00 03 00 00 00 01 78 00"},
        {"[uid, {4,5}]",
         {9, IntArray({4, 5})},
         "08 00 01 00 00 00 09 11 00 02 08 00 00 00 02 00 00 00 04 00 00 00 05 00"},
        {"[true]", {true}, "02 00 01 01 00"},
        {"[false]", {false}, "02 00 01 00 00"},
        {"no arguments", {}, "00"},
        {"i64 i16 byte double",
         {std::int64_t{5}, std::int16_t{-2}, std::uint8_t{200}, 1.0},
         "0A 00 01 00 00 00 00 00 00 00 05 06 00 02 FF FE 03 00 03 C8 04 00 04 3F F0 00 00 00 00 00 00 00"},
        {"record",
         {ToRpcValue([] {
             // An empty text is still written, as a field of length 0. The two zeros that end the
             // expected bytes are the record's own stop and the stop of the argument list.
             RpcPlayer p;
             p.Id = 1;
             p.Name = "a";
             p.Photo = "";
             p.Status = 2;
             return p;
         }())},
         "0C 00 01 08 00 01 00 00 00 01 0B 00 02 00 00 00 01 61 0B 00 03 00 00 00 00 08 00 04 00 00 00 02 00 "
         "00"},
    };
    // Passing the expected text through Hex and back evens out its spacing, and a mismatch prints
    // as readable hex.
    for (const auto& c : cases) EXPECT_EQ(ToHex(EncodeArgs(c.args)), ToHex(Hex(c.want))) << c.what;
}

TEST(RpcRequest, OneWayLoginFrameAndEnvelope) {
    RpcRequest r;
    r.reqArgs = {12345};
    r.requestType = 4;
    r.seqId = 3;
    r.serviceMethodName = StringHashCode("playerServer.login");
    r.Encode();
    // The head is the method hash, the type, the sequence number and four zero bytes: 4 + 1 + 4 +
    // 4 = 13, the 0D that opens the frame below.
    Bytes head = Concat({BE32(StringHashCode("playerServer.login")), Hex("04 00 00 00 03 00 00 00 00")});
    EXPECT_EQ(ToHex(r.body->head.binary), ToHex(head));
    Bytes frame = r.body->ToBinary();
    EXPECT_EQ(ToHex(frame),
              ToHex(Concat({Hex("00 00 00 0D"), head, Hex("00 00 00 08 08 00 01 00 00 30 39 00")})));
    EXPECT_EQ(frame.size(), 29u);
}

TEST(RpcRequest, RefusesArgumentsTheWireCannotCarry) {
    std::vector<std::vector<std::int32_t>> nested{{1}, {2}};
    try {
        // FAIL is reached only if both building the nested value and encoding it go through
        // without an exception.
        EncodeArgs({ToRpcValue(nested)});
        FAIL() << "list of lists encoded";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Type is invalid");
    }
}

TEST(RpcRequest, DecodesInArrivalOrderAndSkipsUnknownIds) {
    RpcRequest r;
    // A field's id picks its declared type, so id 2 is read as text and id 1 as an i32, whatever
    // their order. Id 9 has no declared type: its value is read past and adds nothing to reqArgs.
    r.body = Frame(1, 1, Hex("0B 00 02 00 00 00 01 78  08 00 01 00 00 00 07  08 00 09 00 00 00 01  00"));
    r.Decode({TypeOf<std::int32_t>(), TypeOf<std::string>()});
    ASSERT_EQ(r.reqArgs.size(), 2u);
    // Positions in reqArgs follow arrival, not declaration, so code that indexes them by parameter
    // is right only when the sender writes the fields in order.
    EXPECT_EQ(r.reqArgs[0].Get<std::string>(), "x") << "field 2 arrived first";
    EXPECT_EQ(r.reqArgs[1].Get<std::int32_t>(), 7);

    RpcRequest list;
    list.body = Frame(1, 1, Hex("11 00 01 08 00 00 00 02 00 00 00 04 00 00 00 05 00"));
    list.Decode({TypeOf<std::vector<std::int32_t>>()});
    EXPECT_EQ(FromRpcValue<std::vector<std::int32_t>>(list.reqArgs.at(0)), (std::vector<std::int32_t>{4, 5}));

    RpcRequest none;
    EXPECT_THROW(none.Decode({}), ArgumentException);
}

// Every row must end in a TException, not in a crash, a huge allocation or a half-read result. Ids
// 1, 2 and 3 are declared as i32, text and RpcPlayer, which is why an empty list in field 1 is
// refused although the list itself is well formed.
TEST(RpcRequest, BadBodiesFailToDecode) {
    const struct {
        const char* what;
        const char* body;
    } cases[] = {
        {"truncated value", "08 00 01 00 00"},
        {"no stop", "08 00 01 00 00 00 07"},
        {"invalid type code", "05 00 01 00"},
        {"map", "0D 00 01 08 08 00 00 00 00 00"},
        {"huge string length", "0B 00 02 7F FF FF FF 00"},
        {"negative string length", "0B 00 02 FF FF FF FF 00"},
        {"huge list count", "11 00 01 08 7F FF FF FF 00"},
        {"list for a number", "11 00 01 08 00 00 00 00 00"},
        {"undeclared field in a record", "0C 00 03 08 00 07 00 00 00 01 00 00"},
        {"deep nesting", nullptr},
    };
    for (const auto& c : cases) {
        RpcRequest r;
        Bytes body;
        if (c.body) {
            body = Hex(c.body);
        } else {
            // Each triple opens a struct as field 9 inside the one before it, 10000 levels deep
            // and never closed. Field 9 is undeclared, so this exercises the skipping of unknown
            // values, which must not run out of stack.
            for (int i = 0; i < 10000; ++i) body.insert(body.end(), {0x0C, 0x00, 0x09});
        }
        r.body = Frame(1, 1, body);
        EXPECT_THROW(r.Decode({TypeOf<std::int32_t>(), TypeOf<std::string>(), TypeOf<RpcPlayer>()}),
                     TException)
            << c.what;
    }
}

// A result travels as field 0, so its header is the type followed by 00 00. A void result still
// writes a header, 01 00 00, with no value before the stop.
TEST(RpcResponse, EncodesResults) {
    const struct {
        const char* what;
        RpcValue result;
        const char* want;
    } cases[] = {
        {"void", RpcValue(), "01 00 00 00"},
        {"long 5", RpcValue(std::int64_t{5}), "0A 00 00 00 00 00 00 00 00 00 05 00"},
        {"text", RpcValue("ok"), "0B 00 00 00 00 00 02 6F 6B 00"},
    };
    for (const auto& c : cases) {
        RpcResponse r;
        r.result = c.result;
        r.seqId = 9;
        r.serviceMethodName = StringHashCode("heartbeat");
        r.Encode();
        EXPECT_EQ(ToHex(r.body->binary), ToHex(Hex(c.want))) << c.what;
        EXPECT_EQ(r.body->head.type, 2);
        EXPECT_EQ(r.body->head.seqid, 9);
    }
}

// The response keeps the request's sequence number, but its head type stays 0 and its body stays
// empty. The log line is the visible trace of the error, so the capture is set up before
// FromException runs.
TEST(RpcResponse, ErrorResponsesAreNeverEncoded) {
    LogCapture log;
    auto request = Frame(1, 4, Hex("00"));
    auto r = RpcResponse::FromException(std::make_exception_ptr(TransactionTimeoutException("")), *request);
    EXPECT_EQ(r->seqId, 4);
    EXPECT_EQ(r->body->head.type, 0);
    EXPECT_TRUE(r->body->binary.empty());
    EXPECT_TRUE(log.Has("Encode an exception"));
}

TEST(RpcResponse, DecodesResultOfField0) {
    const struct {
        const char* what;
        std::uint8_t type;
        const char* body;
        const RpcType* expected;
        std::int64_t want;
    } cases[] = {
        {"long", 2, "0A 00 00 00 00 00 00 00 00 00 05 00", TypeOf<std::int64_t>(), 5},
        {"no field 0 gives the empty result", 2, "00", TypeOf<std::int64_t>(), 0},
        {"other ids are skipped", 2, "0A 00 03 00 00 00 00 00 00 00 07 00", TypeOf<std::int64_t>(), 0},
    };
    for (const auto& c : cases) {
        RpcResponse r;
        r.body = Frame(c.type, 1, Hex(c.body));
        r.Decode({c.expected});
        EXPECT_FALSE(r.exception) << c.what;
        // An empty result converts to 0, which is why the two rows without a field 0 expect 0 and
        // no exception.
        EXPECT_EQ(FromRpcValue<std::int64_t>(r.result), c.want) << c.what;
    }

    RpcResponse rec;
    // 0C 00 00 opens field 0 as a struct, the record brings its own stop, and the last 00 ends the
    // response.
    rec.body = Frame(2, 1, Concat({Hex("0C 00 00"), StructBytes(SampleRoom(2)), Hex("00")}));
    rec.Decode({TypeOf<PlayerList>()});
    EXPECT_EQ(FromRpcValue<PlayerList>(rec.result), SampleRoom(2));
}

// With head type 3 the body is read as an error record and the declared i64 is not used. Field 1
// carries the text, 62 6F 6F 6D being "boom", and result stays absent, so callers have to test
// exception before they read result.
TEST(RpcResponse, ExceptionReplyYieldsErrorRecord) {
    LogCapture log;
    RpcResponse r;
    r.body = Frame(3, 1, Hex("0B 00 01 00 00 00 04 62 6F 6F 6D 08 00 02 00 00 00 06 02 00 05 01 00"));
    r.Decode({TypeOf<std::int64_t>()});
    ASSERT_TRUE(r.exception);
    EXPECT_EQ(r.ErrorMessage(), "boom");
    EXPECT_TRUE(r.result.IsAbsent());
    EXPECT_TRUE(log.Has("read an Exception"));
}

TEST(RpcRecords, PlayerListRoundTripAndBodySize) {
    PlayerList room = SampleRoom(8);
    Bytes bytes = StructBytes(room);
    // One player takes 7 + 15 + 47 + 7 bytes of fields and a stop, 77 in all. With the list header
    // that makes 8 + 8 * 77 = 624, then 7 for MasterId, 21 for RoomId and 1 for the stop: 653.
    EXPECT_EQ(bytes.size(), 653u) << "the sample room body";
    EXPECT_EQ(ReadRecord<PlayerList>(bytes), room);
    EXPECT_EQ(ToHex(Bytes(bytes.begin(), bytes.begin() + 8)), "11 00 01 0C 00 00 00 08");
}

TEST(RpcRecords, ListElementCodeInHeaderIsNotConsulted) {
    Bytes bytes = StructBytes(SampleRoom(2));
    // Offsets 0 to 2 hold the type and id of the Players field, so offset 3 is the element type of
    // the list.
    bytes[3] = 0x08;  // claims I32 elements; the declaration says RpcPlayer
    PlayerList got = ReadRecord<PlayerList>(bytes);
    ASSERT_EQ(got.Players.size(), 2u);
    EXPECT_EQ(got.Players[1].Name, "Player02");
}

// A record is stricter than an argument list: an undeclared id is an error here, not something to
// skip. In the last input the void header 01 00 01 carries no value, so the following 08 already
// starts field 4.
TEST(RpcRecords, UndeclaredFieldOrWrongTypeFailsTheWholeRecord) {
    const char* bad[] = {
        "08 00 05 00 00 00 01 00",     // field 5 is not declared by RpcPlayer
        "0B 00 01 00 00 00 01 61 00",  // Id carries a text
        "11 00 02 08 00 00 00 00 00",  // Name carries a list
    };
    for (const char* b : bad) EXPECT_THROW(ReadRecord<RpcPlayer>(Hex(b)), TException) << b;
    // Void and absent codes leave the property as it is.
    EXPECT_EQ(ReadRecord<RpcPlayer>(Hex("01 00 01 08 00 04 00 00 00 03 00")).Status, 3);
}

// The mapping from byte to enum is not one to one: 15 comes back as 17, while 17 itself is
// refused.
TEST(RpcCodec, TypeCodesAndWraps) {
    const struct {
        std::uint8_t in;
        int want;  // -1: refused
    } codes[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, -1},  {6, 6},
                 {7, -1},  {8, 8},   {9, -1},  {10, 10}, {11, 11}, {12, 12}, {13, 13},
                 {14, 14}, {15, 17}, {16, -1}, {17, -1}, {200, -1}};
    for (const auto& c : codes) {
        if (c.want < 0) {
            EXPECT_THROW(Codec::FromByteToEnum(c.in), TException) << int(c.in);
        } else {
            EXPECT_EQ(static_cast<int>(Codec::FromByteToEnum(c.in)), c.want) << int(c.in);
        }
    }
    EXPECT_EQ(TypeAdapter::GetCode(TypeOf<std::vector<RpcPlayer>>()), TType::List);
    EXPECT_EQ(TypeAdapter::GetCode(TypeOf<PlayerList>()), TType::Struct);
    try {
        TypeAdapter::GetCode(TypeOf<float>());
        FAIL();
    } catch (const NotSupportedException& e) {
        // The message texts are compared exactly, so rewording one in the library breaks this
        // test.
        EXPECT_STREQ(e.what(), "Dose not support");
    }
    try {
        TypeAdapter::GetWrap(TypeOf<float>());
        FAIL();
    } catch (const NotFoundWrapObjectException& e) {
        EXPECT_STREQ(e.what(), "Unable to find Single wrap type");
    }
    // GetWrap hands out the starting value for a type: absent for no type, an empty text, or an
    // empty array.
    EXPECT_TRUE(TypeAdapter::GetWrap(nullptr).IsAbsent());
    EXPECT_EQ(TypeAdapter::GetWrap(TypeOf<std::string>()).Get<std::string>(), "");
    EXPECT_TRUE(TypeAdapter::GetWrap(TypeOf<std::vector<std::int32_t>>()).Get<RpcArrayPtr>()->items.empty());
    try {
        TypeAdapter::ConvertToList(RpcValue(1));
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "cannot be converted to a lis");
    }
}
