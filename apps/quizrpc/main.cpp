// quizrpc: protocol tool for operators. Hashes method names, encodes calls to hex, decodes frames,
// sends a call and prints the reply, and dumps the frames a UDP port receives.
#include <CLI/CLI.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "rpc/Codec.h"
#include "rpc/PlayerList.h"
#include "rpc/RpcBody.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcCatalog.h"
#include "rpc/RpcRequest.h"
#include "rpc/RpcResponse.h"
#include "rpc/RpcUdpDuplexClient.h"
#include "rpc/StringHashCode.h"

using json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Input that cannot be turned into a call or read as a frame. main prints it and exits with 2,
// except where DescribeFrame or Listen catches it first and puts the text in an "error" field.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- JSON -> values ---------------------------------------------------------------------------

RpcValue FromJson(const json& j);

// Both bounds are inclusive, and callers rely on the check before they cast to a narrower type:
// 300 for a byte (0 to 255) throws instead of wrapping to 44. A number written as 3.0 is a float
// to the JSON library and is refused.
std::int64_t IntegerOf(const json& j, std::int64_t lo, std::int64_t hi, const char* what) {
    if (!j.is_number_integer()) throw UsageError(std::string(what) + " needs an integer, got " + j.dump());
    std::int64_t v = j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                         ? hi + 1
                         : j.get<std::int64_t>();
    if (v < lo || v > hi) throw UsageError(std::string(what) + " out of range: " + j.dump());
    return v;
}

// Starts from info.create() and sets just the fields named in the JSON, so the others keep what
// create gave them. A name the record does not have throws, which catches typing errors in --args.
RpcRecordPtr RecordFromJson(const RecordInfo& info, const json& fields) {
    if (!fields.is_object()) throw UsageError(std::string(info.name) + " needs an object of fields");
    RpcRecordPtr rec = info.create();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (const FieldInfo& candidate : info.fields)
            if (it.key() == candidate.name) f = &candidate;
        if (f == nullptr) throw UsageError(std::string(info.name) + " has no field " + it.key());
        RpcValue v;
        // Arrays of records are built here because the field's declared type is needed. FromJson
        // would type an empty array as I32, and it cannot encode an element that is a plain object
        // of fields.
        if (f->type->kind == RpcKind::Array && f->type->elem->kind == RpcKind::Record) {
            if (!it.value().is_array()) throw UsageError(std::string(f->name) + " needs an array");
            auto a = std::make_shared<RpcArray>();
            a->type = f->type;
            for (const json& e : it.value()) {
                // An element may be the bare fields or the fields wrapped under the record's name,
                // which is the form ToJson prints, so printed output can be used as input.
                const json& inner = e.is_object() && e.contains(f->type->elem->record->name)
                                        ? e[f->type->elem->record->name]
                                        : e;
                a->items.push_back(RpcValue(RecordFromJson(*f->type->elem->record, inner)));
            }
            v = RpcValue(a);
        } else {
            v = FromJson(it.value());
        }
        try {
            // The setter's own message does not say where the value belonged, so the record and
            // field names are put in front of it.
            f->set(*rec, v);
        } catch (const std::exception& e) {
            throw UsageError(std::string(info.name) + "." + f->name + ": " + e.what());
        }
    }
    return rec;
}

// The JSON form decides the wire type, since no method signature is consulted here. A bare whole
// number is an I32; other number types need a one-key object as a tag, so 7 is an I32 and
// {"i64":7} an I64.
RpcValue FromJson(const json& j) {
    if (j.is_null()) return RpcValue();
    if (j.is_boolean()) return RpcValue(j.get<bool>());
    if (j.is_string()) return RpcValue(j.get<std::string>());
    if (j.is_number()) {
        if (!j.is_number_integer()) throw UsageError("a fraction needs {\"double\":x}: " + j.dump());
        return RpcValue(static_cast<std::int32_t>(IntegerOf(j, INT32_MIN, INT32_MAX, "I32")));
    }
    // An object with several keys, or with one unknown key, passes this block and ends in the
    // throw at the bottom.
    if (j.is_object() && j.size() == 1) {
        const std::string& tag = j.begin().key();
        const json& v = j.begin().value();
        if (tag == "i64") return RpcValue(IntegerOf(v, INT64_MIN, INT64_MAX, "i64"));
        if (tag == "i16")
            return RpcValue(static_cast<std::int16_t>(IntegerOf(v, INT16_MIN, INT16_MAX, "i16")));
        if (tag == "byte") return RpcValue(static_cast<std::uint8_t>(IntegerOf(v, 0, 255, "byte")));
        if (tag == "double") {
            if (!v.is_number()) throw UsageError("double needs a number");
            return RpcValue(v.get<double>());
        }
        if (tag == "PlayerList") return RpcValue(RecordFromJson(PlayerList::StaticInfo(), v));
        if (tag == "RpcPlayer") return RpcValue(RecordFromJson(RpcPlayer::StaticInfo(), v));
    }
    if (j.is_array()) {
        std::vector<RpcValue> items;
        for (const json& e : j) items.push_back(FromJson(e));
        // The first element sets the type and the rest must match it exactly: [1, {"i64":2}] is
        // refused, not widened. An empty array has nothing to go by and becomes an array of I32.
        const RpcType* elem = TypeOf<std::int32_t>();
        if (!items.empty()) elem = items[0].ActualType();
        for (const RpcValue& v : items)
            if (v.ActualType() != elem)
                throw UsageError("array elements must all have one type: " + j.dump());
        // An array made up of nulls agrees with itself in the loop above, so it has to be stopped
        // separately.
        if (elem == nullptr) throw UsageError("array elements cannot be null");
        return TypeAdapter::ConvertToArray(std::move(items), elem);
    }
    throw UsageError("cannot encode " + j.dump());
}

// ---- values -> JSON ---------------------------------------------------------------------------

json ToJson(const RpcValue& v) {
    // Mirrors the tags FromJson accepts. Types other than I32, bool and string are wrapped so that
    // their width survives in the text: an I64 of 7 prints as {"i64":7}, while an I32 prints as 7.
    struct Visitor {
        json operator()(std::monostate) const { return nullptr; }
        json operator()(bool b) const { return b; }
        json operator()(std::uint8_t b) const { return json{{"byte", b}}; }
        json operator()(std::int16_t i) const { return json{{"i16", i}}; }
        json operator()(std::int32_t i) const { return i; }
        json operator()(std::int64_t i) const { return json{{"i64", i}}; }
        json operator()(double d) const { return json{{"double", d}}; }
        json operator()(const std::string& s) const { return s; }
        // The record's name becomes the single key around its fields, and each field goes through
        // ToJson again, so nested records and arrays are covered.
        json operator()(const RpcRecordPtr& r) const {
            if (!r) return nullptr;
            json fields = json::object();
            for (const FieldInfo& f : r->Info().fields) fields[f.name] = ToJson(f.get(*r));
            return json{{r->Info().name, fields}};
        }
        // A null array prints as [], the same as an empty one, whereas a null record prints as
        // null.
        json operator()(const RpcArrayPtr& a) const {
            json out = json::array();
            if (a)
                for (const RpcValue& e : a->items) out.push_back(ToJson(e));
            return out;
        }
    };
    return std::visit(Visitor{}, v.Raw());
}

// For display only. Having a name here does not make a type readable: 13 and 14 are named, but
// ReadGenericValue throws on them.
const char* TypeName(std::uint8_t code) {
    switch (code) {
        case 1:
            return "Void";
        case 2:
            return "Bool";
        case 3:
            return "Byte";
        case 4:
            return "Double";
        case 6:
            return "I16";
        case 8:
            return "I32";
        case 10:
            return "I64";
        case 11:
            return "String";
        case 12:
            return "Struct";
        case 13:
            return "Map";
        case 14:
            return "Set";
        case 15:
        case 17:
            return "List";
    }
    return "Invalid";
}

json ReadGenericValue(TBinaryProtocol& p, std::uint8_t code);

// Reads fields without knowing the struct's definition. The bytes carry ids and type codes but no
// names, so the result is an array in wire order, and a repeated id shows up twice.
json ReadGenericStruct(TBinaryProtocol& p) {
    json fields = json::array();
    p.ReadStructBegin();
    for (;;) {
        std::int16_t id = 0;
        std::uint8_t code = p.ReadFieldBegin(id);
        // Type code 0 marks the end of the struct; no field count is sent ahead.
        if (code == 0) break;
        fields.push_back(json{{"id", id}, {"type", TypeName(code)}, {"value", ReadGenericValue(p, code)}});
    }
    p.ReadStructEnd();
    return fields;
}

// Must consume exactly the bytes that belong to the code, because the next field header is read
// from wherever this stops. Structs and lists call back into this function for their contents.
json ReadGenericValue(TBinaryProtocol& p, std::uint8_t code) {
    switch (code) {
        // Void takes up no bytes, so nothing is read.
        case 1:
            return nullptr;
        case 2:
            return p.ReadBool();
        case 3:
            return p.ReadByte();
        case 4:
            return p.ReadDouble();
        case 6:
            return p.ReadI16();
        case 8:
            return p.ReadI32();
        case 10:
            return p.ReadI64();
        case 11:
            return p.ReadString();
        case 12:
            return json{{"fields", ReadGenericStruct(p)}};
        case 15:
        case 17: {
            // The element type is sent once for the whole list, so each item is read with the same
            // code. A count of zero or less gives empty items.
            std::uint8_t elem = 0;
            std::int32_t n = p.ReadListBegin(elem);
            json items = json::array();
            for (std::int32_t i = 0; i < n; ++i) items.push_back(ReadGenericValue(p, elem));
            p.ReadListEnd();
            return json{{"elem", TypeName(elem)}, {"items", items}};
        }
        default:
            // The size of an unknown value cannot be told, so there is no way to skip it and go on
            // with the next field.
            throw UsageError(std::string("unsupported type code ") + std::to_string(code));
    }
}

// The same numbers are used elsewhere: Encode sends 1 or 4, DescribeFrame treats those two as
// requests, and Call returns a separate exit code for 3.
const char* MessageTypeName(std::uint8_t t) {
    switch (t) {
        case 1:
            return "call";
        case 2:
            return "reply";
        case 3:
            return "exception";
        case 4:
            return "oneway";
        case 5:
            return "heartbeat";
    }
    return "unknown";
}

// The head and the body's fields of one frame.
json DescribeFrame(const RpcBody& body) {
    json out;
    out["serviceMethodName"] = body.head.serviceMethodName;
    out["type"] = MessageTypeName(body.head.type);
    out["seqid"] = body.head.seqid;
    // The head carries the method as a hash, so the readable name has to come from the catalog. A
    // method that is not listed there gives null and is printed without a "method" entry.
    const RpcCatalogEntry* known = RpcCatalog::FindByKey(body.head.serviceMethodName);
    const bool request = body.head.type == 1 || body.head.type == 4;
    if (known) out["method"] = known->wireName;
    // The head fields are already in the output, so a body that fails to decode still shows which
    // method and sequence id it belonged to, with the reason under "error".
    try {
        if (known && request) {
            RpcRequest r;
            // The request holds its body through a shared pointer, so it gets a copy and the
            // caller's frame stays as it was.
            r.body = std::make_shared<RpcBody>(body);
            r.Decode(known->params);
            json args = json::array();
            for (const RpcValue& v : r.reqArgs) args.push_back(ToJson(v));
            out["args"] = args;
        } else {
            // Replies, exceptions and unknown methods are read by field id alone, as the catalog
            // entry is used here for request parameters only.
            RpcBodyDecodeTransport t(body.binary);
            TBinaryProtocol p(&t);
            out["fields"] = ReadGenericStruct(p);
        }
    } catch (const std::exception& e) {
        out["error"] = e.what();
    }
    return out;
}

// Two digits make one byte, and hi holds the first of them, or -1 between bytes. Separators are
// skipped even inside a pair. For "0x1f:A0" the prefix is dropped, 1 and f give 31, and A0 gives
// 160.
Bytes ParseHex(const std::string& text) {
    Bytes out;
    int hi = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == ':' || c == '\n' || c == '\t') continue;
        // A prefix counts only between bytes. In "10x2" the 0 completes the byte 0x10 first, and
        // the x is then refused as a digit.
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && hi < 0) {
            ++i;
            continue;
        }
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0) throw UsageError(std::string("not a hex digit: '") + c + "'");
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    if (hi >= 0) throw UsageError("odd number of hex digits");
    return out;
}

// Writes two digits even for small values, so 10 becomes "0a" and ParseHex can read the text back.
std::string ToHex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// An envelope (length + frame) or a bare frame.
std::shared_ptr<RpcBody> ParseFrameOrEnvelope(const Bytes& bytes) {
    if (bytes.size() >= 4) {
        // The first four bytes are a big-endian length. If 24 bytes begin with 00 00 00 14, n is
        // 20, which equals the rest, and the frame starts at byte 4. When n differs from the rest,
        // or is 13, the whole buffer is taken as a bare frame.
        std::uint32_t n =
            (static_cast<std::uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
        if (n == bytes.size() - 4 && n != 13) return RpcBody::FromBuffer(bytes.data() + 4, n);
    }
    return RpcBody::FromBuffer(bytes);
}

std::vector<RpcValue> ParseArgs(const std::string& text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        throw UsageError(std::string("--args is not JSON: ") + e.what());
    }
    // A lone value is taken as the only argument, so 5 means the same as [5]. A single argument
    // that is itself an array must therefore be nested: [[1,2]] is one argument, [1,2] is two.
    if (!j.is_array()) j = json::array({j});
    std::vector<RpcValue> args;
    for (const json& e : j) args.push_back(FromJson(e));
    return args;
}

void SplitHostPort(const std::string& text, std::string& host, int& port) {
    // The last colon splits the text, so colons inside the host stay with the host.
    auto colon = text.rfind(':');
    if (colon == std::string::npos) throw UsageError("expected HOST:PORT, got " + text);
    host = text.substr(0, colon);
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        // stoi stops at the first character it cannot use, so the used length is compared to
        // refuse "80x". The throw lands in the catch below, which gives bad text and bad ranges
        // one message.
        if (used != text.size() - colon - 1 || port <= 0 || port > 65535) throw std::out_of_range("port");
    } catch (const std::exception&) {
        throw UsageError("bad port in " + text);
    }
}

int Encode(const std::string& method, const std::string& type, int seq, const std::string& argsText) {
    std::vector<RpcValue> args = ParseArgs(argsText);
    std::shared_ptr<RpcBody> body;
    if (type == "reply") {
        if (args.size() > 1) throw UsageError("a reply carries at most one result");
        RpcResponse r;
        // A reply without an argument carries an empty value.
        r.result = args.empty() ? RpcValue() : args[0];
        r.seqId = seq;
        // Only the hash goes into the frame, as DescribeFrame expects when it looks the method up.
        r.serviceMethodName = StringHashCode(method);
        r.Encode();
        body = r.body;
    } else {
        RpcRequest r;
        r.reqArgs = std::move(args);
        r.seqId = seq;
        r.serviceMethodName = StringHashCode(method);
        // The option check in main lets through call, oneway and reply, so what is not a call at
        // this point is a oneway.
        r.requestType = type == "call" ? 1 : 4;
        r.Encode();
        body = r.body;
    }
    Bytes frame = body->ToBinary();
    // The length goes out in big-endian order, high byte first, as ParseFrameOrEnvelope reads it:
    // a frame of 300 bytes starts with 00 00 01 2c. It counts the frame without these four bytes.
    Bytes envelope{static_cast<std::uint8_t>(frame.size() >> 24),
                   static_cast<std::uint8_t>(frame.size() >> 16),
                   static_cast<std::uint8_t>(frame.size() >> 8), static_cast<std::uint8_t>(frame.size())};
    envelope.insert(envelope.end(), frame.begin(), frame.end());
    std::cout << ToHex(envelope) << "\n";
    return 0;
}

// Exit codes tell scripts the outcome: 0 for a reply, 3 for no reply in time, 4 for an exception
// from the server. Target and arguments are parsed before connecting, so a typing error sends
// nothing.
int Call(const std::string& target, const std::string& method, const std::string& argsText, int timeoutMs) {
    std::string host;
    int port = 0;
    SplitHostPort(target, host, port);
    std::vector<RpcValue> args = ParseArgs(argsText);
    auto client = std::make_shared<RpcUdpDuplexClient>();
    client->Connect(host, port);
    std::shared_ptr<RpcResult> result = client->InvokeSync(method, std::move(args), timeoutMs);
    if (!result) {
        std::cerr << "quizrpc: no reply from " << target << " within " << timeoutMs << " ms\n";
        client->Close();
        return 3;
    }
    json out = DescribeFrame(*result->GetResponse()->body);
    std::cout << out.dump() << "\n";
    client->Close();
    return result->GetResponse()->body->head.type == 3 ? 4 : 0;
}

int Listen(const std::string& target, int count) {
    std::string host;
    int port = 0;
    SplitHostPort(target, host, port);
    asio::io_context ctx;
    asio::ip::udp::endpoint ep(asio::ip::make_address(host), static_cast<unsigned short>(port));
    asio::ip::udp::socket socket(ctx, ep);
    // Goes to stderr so that stdout holds nothing but JSON lines.
    std::cerr << "quizrpc: listening on " << host << ":" << socket.local_endpoint().port() << "\n";
    // Larger than any UDP payload, so a datagram is not cut short.
    Bytes buf(65536);
    // A count of zero or less means listening until the process is ended.
    for (int n = 0; count <= 0 || n < count;) {
        asio::ip::udp::endpoint from;
        std::size_t got = socket.receive_from(asio::buffer(buf), from);
        json line;
        line["from"] = from.address().to_string() + ":" + std::to_string(from.port());
        // The buffer is reused, so just the received bytes are copied out; otherwise the tail of
        // an earlier, longer datagram would be parsed along with them.
        Bytes datagram(buf.begin(), buf.begin() + static_cast<long>(got));
        // Bytes that do not parse as a frame are printed as hex with the reason, and listening
        // goes on. They count towards --count as well.
        try {
            line["frame"] = DescribeFrame(*ParseFrameOrEnvelope(datagram));
        } catch (const std::exception& e) {
            line["error"] = e.what();
            line["hex"] = ToHex(datagram);
        }
        // endl flushes, so a program reading through a pipe gets each line as it arrives.
        std::cout << line.dump() << std::endl;
        ++n;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DebugLog::SetLevel(LogLevel::Off);  // the framework's own lines are not part of the output
    CLI::App app{"quizrpc: hash, encode, decode, call and listen on the game server's RPC protocol"};
    // Exactly one subcommand has to be given, and the dispatch below relies on it.
    app.require_subcommand(1);

    std::string name;
    auto* hash = app.add_subcommand("hash", "print StringHashCode of a method's wire name");
    hash->add_option("NAME", name, "e.g. playerServer.login")->required();

    // The options are bound to these variables by reference. They must outlive app.parse, and an
    // option left out keeps the value given here.
    std::string method, type = "call", argsText = "[]";
    int seq = 1;
    auto* encode = app.add_subcommand("encode", "print the envelope of a call or reply as hex");
    encode->add_option("--method", method, "wire name, e.g. roomServer.joinRoom")->required();
    encode->add_option("--type", type, "call, oneway or reply")
        ->check(CLI::IsMember({"call", "oneway", "reply"}));
    encode->add_option("--seq", seq, "sequence id");
    encode->add_option("--args", argsText, "JSON array of arguments (a reply: [result])");

    std::string hex;
    auto* decode = app.add_subcommand("decode", "print a frame's head and body as JSON");
    decode->add_option("HEX", hex, "an envelope or a frame in hex")->required();

    std::string target, callMethod, callArgs = "[]";
    int timeoutMs = 5000;
    auto* call = app.add_subcommand("call", "send a Call over UDP and print the reply");
    call->add_option("TARGET", target, "HOST:PORT")->required();
    call->add_option("METHOD", callMethod, "wire name")->required();
    call->add_option("ARGS", callArgs, "JSON array of arguments");
    call->add_option("--timeout", timeoutMs, "milliseconds to wait for the reply");

    std::string listenTarget;
    int count = 0;
    auto* listen = app.add_subcommand("listen", "print every frame a UDP port receives, one JSON line each");
    listen->add_option("TARGET", listenTarget, "HOST:PORT (port 0 picks one)")->required();
    listen->add_option("--count", count, "stop after this many datagrams");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as a ParseError; exit prints the fitting text and returns 0
        // for help, nonzero for a real error.
        return app.exit(e);
    }
    // Errors from any subcommand end here with exit code 2, whether they are UsageErrors or come
    // from the network library, such as an address that cannot be bound.
    try {
        if (*hash) {
            std::cout << StringHashCode(name) << "\n";
            return 0;
        }
        if (*encode) return Encode(method, type, seq, argsText);
        if (*decode) {
            std::cout << DescribeFrame(*ParseFrameOrEnvelope(ParseHex(hex))).dump() << "\n";
            return 0;
        }
        if (*call) return Call(target, callMethod, callArgs, timeoutMs);
        if (*listen) return Listen(listenTarget, count);
    } catch (const std::exception& e) {
        std::cerr << "quizrpc: " << e.what() << "\n";
        return 2;
    }
    return 1;
}
