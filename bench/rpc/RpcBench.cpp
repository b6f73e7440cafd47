// Codec and UDP round-trip benchmarks. The hand-written PlayerList codec and the raw UDP
// ping-pong of the anchors are re-implemented here as baselines, so ratios come from one run:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <endian.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "engine/DebugLog.h"
#include "rpc/Codec.h"
#include "rpc/PlayerList.h"
#include "rpc/RpcBodyTransports.h"
#include "rpc/RpcUdpDuplexClient.h"

// ---- allocation counting ----------------------------------------------------------------------
// g++ 12 sees the replaced operator new inlined next to free() and warns of a mismatch that is
// not there: both sides of the pair below are malloc/free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static std::atomic<long> gAllocs{0};

// Counts every plain allocation in the process, on whichever thread it happens. The count is only
// a tally that orders no other data, so relaxed order is enough. malloc(0) may return null, which
// would look like a failure here, so a request for 0 bytes asks for 1.
void* operator new(std::size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The sized forms must be replaced together with the plain ones, since the compiler may call
// either for the same block. free needs no size, so it is dropped.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Sets items_per_second and allocs_per_op for a loop measured between construction and Finish.
struct Counted {
    benchmark::State& state;
    // Taken when the object is made, so a benchmark has to finish its setup and warm-up before
    // constructing Counted, or those allocations land in allocs_per_op. The counter is
    // process-wide, so the difference also includes other threads' allocations.
    long start = gAllocs.load();
    void Finish() {
        long allocs = gAllocs.load() - start;
        // kIsRate makes the library divide the iteration count by the measured time.
        state.counters["items_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["allocs_per_op"] =
            static_cast<double>(allocs) / static_cast<double>(state.iterations());
    }
};

// ---- sample values (the anchor's room: 8 players, 8-character names, 40-character photos) ----

class PlayerRankArgs : public RpcSerializable {
  public:
    static constexpr const char* kTypeName = "PlayerRankArgs";
    std::int32_t playerid = 0;
    std::int32_t questid = 0;
    bool correct = false;
    std::int32_t rank = 0;
    // The description is built on the first call and never freed, so the returned reference stays
    // valid until the process ends. The static initialiser runs once even if several threads
    // arrive together.
    static const RecordInfo& StaticInfo() {
        static const RecordInfo* info = [] {
            auto* i =
                new RecordInfo(kTypeName, [] { return RpcRecordPtr(std::make_shared<PlayerRankArgs>()); });
            // The member pointers and the id/name pairs are listed in the same order; a new field
            // needs an entry at the same place in both.
            RpcRecordFields<&PlayerRankArgs::playerid, &PlayerRankArgs::questid, &PlayerRankArgs::correct,
                            &PlayerRankArgs::rank>::Register(*i, {{1, "playerid"},
                                                                  {2, "questid"},
                                                                  {3, "correct"},
                                                                  {4, "rank"}});
            return i;
        }();
        return *info;
    }
    const RecordInfo& Info() const override { return StaticInfo(); }
};

// The digit i + 1 stays between 1 and 8, so each name has exactly 8 characters ("Player01") and
// each photo exactly 40. A ninth player would still fit this pattern, a tenth would lengthen both
// texts and change the measured size.
PlayerList SampleRoom() {
    PlayerList room;
    for (int i = 0; i < 8; ++i) {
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

PlayerRankArgs SampleRank() {
    PlayerRankArgs a;
    a.playerid = 100001;
    a.questid = 7;
    a.correct = false;
    a.rank = 3;
    return a;
}

// Gives the decoding benchmarks their input: the bytes the real codec writes for the value, so the
// generic and the hand-written decoder read the same encoding.
template <class T>
std::vector<std::uint8_t> Encoded(const T& v) {
    RpcBodyEndodeTransport t;
    TBinaryProtocol p(&t);
    Codec::WriteStruct(p, &v);
    return t.GetBuffer();
}

// Encoding: the body of one call into a reused in-memory transport.
template <class T>
void EncodeBench(benchmark::State& state, const T& value) {
    RpcBodyEndodeTransport out;
    TBinaryProtocol proto(&out);
    Codec::WriteStruct(proto, &value);  // warm: the storage has grown to its size
    Counted c{state};
    for (auto _ : state) {
        // Without the rewind each pass would append to the previous one, and the storage would
        // grow inside the timed loop.
        out.Reset();
        Codec::WriteStruct(proto, &value);
        benchmark::DoNotOptimize(out.Memory()->Data());
        // Makes the compiler assume the written bytes are read, so it cannot drop the stores of a
        // pass that the next one overwrites.
        benchmark::ClobberMemory();
    }
    c.Finish();
    // The writer index after the last pass is the size of one body, because each pass starts from
    // a reset transport; multiplied by the iterations it gives the total.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * out.Memory()->WriterIndex());
}

// Decoding: copy the datagram's bytes into a reused buffer, read a fresh record.
template <class T>
void DecodeBench(benchmark::State& state, const T& value) {
    const std::vector<std::uint8_t> bytes = Encoded(value);
    std::vector<std::uint8_t> in;
    in.reserve(bytes.size());
    Counted c{state};
    for (auto _ : state) {
        // The capacity was reserved before counting started, so this copy allocates nothing and
        // allocs_per_op shows only what the transport, the protocol and the record need.
        in.assign(bytes.begin(), bytes.end());
        RpcBodyDecodeTransport t(in);
        TBinaryProtocol proto(&t);
        // A new record on each pass makes decoding pay for its strings and lists every time; a
        // reused one could keep their storage and hide that cost.
        T got;
        Codec::ReadStruct(proto, got);
        benchmark::DoNotOptimize(got);
    }
    c.Finish();
}

void Codec_EncodePlayerRank(benchmark::State& state) {
    EncodeBench(state, SampleRank());
}
void Codec_DecodePlayerRank(benchmark::State& state) {
    DecodeBench(state, SampleRank());
}
void Codec_EncodePlayerList8(benchmark::State& state) {
    EncodeBench(state, SampleRoom());
}
void Codec_DecodePlayerList8(benchmark::State& state) {
    DecodeBench(state, SampleRoom());
}

// ---- the anchor's hand-written PlayerList codec (physical limit) ---------------------------

struct Writer {
    // The write cursor, moved on by each call. Nothing here knows where the buffer ends, so the
    // caller must provide room for the whole record.
    std::uint8_t* p;
    void u8(std::uint8_t v) { *p++ = v; }
    void i16(std::int16_t v) {
        // Numbers go out in big-endian order, and through memcpy because the cursor can stand at
        // an odd address. In i32, 100001 is 0x000186A1 and becomes the bytes 00 01 86 A1.
        std::uint16_t b = htobe16(static_cast<std::uint16_t>(v));
        std::memcpy(p, &b, 2);
        p += 2;
    }
    void i32(std::int32_t v) {
        std::uint32_t b = htobe32(static_cast<std::uint32_t>(v));
        std::memcpy(p, &b, 4);
        p += 4;
    }
    void field(std::uint8_t t, std::int16_t id) {
        u8(t);
        i16(id);
    }
    // The length in bytes comes first and no terminator follows, so "Player01" takes 4 + 8 = 12
    // bytes.
    void str(const std::string& s) {
        i32(static_cast<std::int32_t>(s.size()));
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    }
};

// Each field is a type byte and a 16-bit id, then its value; 8 precedes a 32-bit number and 11 a
// string. The list adds an element type and a count before its players. Returns the number of
// bytes written.
std::size_t HandEncode(const PlayerList& r, std::uint8_t* out) {
    Writer w{out};
    w.field(17, 1);
    w.u8(12);
    w.i32(static_cast<std::int32_t>(r.Players.size()));
    for (const auto& pl : r.Players) {
        w.field(8, 1);
        w.i32(pl.Id);
        w.field(11, 2);
        w.str(pl.Name);
        w.field(11, 3);
        w.str(pl.Photo);
        w.field(8, 4);
        w.i32(pl.Status);
        // A zero byte where the next field's type would stand ends this player; the one after
        // RoomId ends the whole record in the same way.
        w.u8(0);
    }
    w.field(8, 2);
    w.i32(r.MasterId);
    w.field(11, 3);
    w.str(r.RoomId);
    w.u8(0);
    return static_cast<std::size_t>(w.p - out);
}

struct Reader {
    const std::uint8_t *p, *end;
    bool ok = true;
    // A failed check is remembered: once ok is false every later read fails too, leaves the cursor
    // where it is and yields zero. Callers can therefore read several values and test ok once
    // afterwards.
    bool need(std::size_t n) { return ok = ok && static_cast<std::size_t>(end - p) >= n; }
    std::uint8_t u8() { return need(1) ? *p++ : 0; }
    std::int16_t i16() {
        std::uint16_t b = 0;
        if (need(2)) {
            std::memcpy(&b, p, 2);
            p += 2;
        }
        return static_cast<std::int16_t>(be16toh(b));
    }
    std::int32_t i32() {
        std::uint32_t b = 0;
        if (need(4)) {
            std::memcpy(&b, p, 4);
            p += 4;
        }
        return static_cast<std::int32_t>(be32toh(b));
    }
    void str(std::string& s) {
        std::int32_t n = i32();
        // A negative length has to clear ok before need() runs, because the cast turns it into a
        // huge unsigned number. With ok false, need() returns without comparing, and the string
        // keeps its old value.
        if (n < 0) ok = false;
        if (need(static_cast<std::size_t>(n))) {
            s.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
            p += n;
        }
    }
};

bool HandDecodePlayer(Reader& rd, RpcPlayer& pl) {
    for (;;) {
        std::uint8_t t = rd.u8();
        // Must come before the test for zero: u8() also returns 0 when the input has run out, and
        // a cut-off player would otherwise pass as a finished one.
        if (!rd.ok) return false;
        if (t == 0) return true;
        // Fields may come in any order, and a missing one keeps its default. An unknown id or an
        // unexpected type is refused, not skipped. A value cut short is noticed at the next turn
        // of the loop, through ok.
        std::int16_t id = rd.i16();
        if (id == 1 && t == 8)
            pl.Id = rd.i32();
        else if (id == 2 && t == 11)
            rd.str(pl.Name);
        else if (id == 3 && t == 11)
            rd.str(pl.Photo);
        else if (id == 4 && t == 8)
            pl.Status = rd.i32();
        else
            return false;
    }
}

bool HandDecode(const std::uint8_t* b, std::size_t n, PlayerList& r) {
    Reader rd{b, b + n};
    for (;;) {
        std::uint8_t t = rd.u8();
        if (!rd.ok) return false;
        if (t == 0) return true;
        std::int16_t id = rd.i16();
        // The hand encoder writes 17 for the player list; 15 is accepted as well and read in
        // exactly the same layout.
        if (id == 1 && (t == 17 || t == 15)) {
            std::uint8_t et = rd.u8();
            std::int32_t count = rd.i32();
            // Every player takes at least its one end byte, so a count above the remaining bytes
            // cannot be honest. Checking it here keeps a damaged count from causing a huge resize.
            // In the sample room the count is 8 with 645 bytes left.
            if (!rd.ok || et != 12 || count < 0 || count > rd.end - rd.p) return false;
            r.Players.resize(static_cast<std::size_t>(count));
            for (auto& pl : r.Players)
                if (!HandDecodePlayer(rd, pl)) return false;
        } else if (id == 2 && t == 8) {
            r.MasterId = rd.i32();
        } else if (id == 3 && t == 11) {
            rd.str(r.RoomId);
        } else {
            return false;
        }
    }
}

void Hand_EncodePlayerList8(benchmark::State& state) {
    PlayerList room = SampleRoom();
    // The sample room needs 653 bytes: 8 for the list's head, 8 players of 77, 7 for MasterId, 21
    // for RoomId and 1 end byte. A larger sample has to be checked against this size, as Writer
    // does not do it.
    std::uint8_t buf[1024];
    Counted c{state};
    for (auto _ : state) {
        benchmark::DoNotOptimize(HandEncode(room, buf));
        benchmark::ClobberMemory();
    }
    c.Finish();
}

void Hand_DecodePlayerList8(benchmark::State& state) {
    // The input comes from the real codec, not from HandEncode, so the decoder is also tried
    // against the format it is compared with.
    const std::vector<std::uint8_t> bytes = Encoded(SampleRoom());
    Counted c{state};
    for (auto _ : state) {
        PlayerList got;
        bool ok = HandDecode(bytes.data(), bytes.size(), got);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(got);
    }
    c.Finish();
    // Done after Finish, so this extra decoding and its allocations stay out of the counters. A
    // refusal marks the result as an error, since a decoder that gives up early would look fast.
    if (!HandDecode(bytes.data(), bytes.size(), *std::make_unique<PlayerList>()))
        state.SkipWithError("hand decoder refused our bytes");
}

// ---- UDP round trips ----------------------------------------------------------------------------

int BoundSocket(sockaddr_in& addr) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Clearing the address leaves port 0, which lets the kernel choose a free port; getsockname
    // below then writes that port back into addr for the caller to connect to.
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // A receive gives up after 2 seconds. A lost datagram then ends the benchmark with an error
    // instead of hanging it, and a service thread regularly gets to look at its stop flag.
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Sorts the caller's samples in place and sets no counters when there are none. With 20000 samples
// the median is element 10000 and the 99th percentile element 19800; the min keeps the index
// inside the vector.
void ReportLatency(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] =
        us[std::min(us.size() - 1, static_cast<std::size_t>(static_cast<double>(us.size()) * 0.99))];
}

// The anchor's raw ping-pong: two connected blocking sockets, an echo thread, 40-byte datagrams.
void Udp_RawPingPong(benchmark::State& state) {
    sockaddr_in ca, ea;
    int client = BoundSocket(ca), echo = BoundSocket(ea);
    ::connect(client, reinterpret_cast<sockaddr*>(&ea), sizeof ea);
    ::connect(echo, reinterpret_cast<sockaddr*>(&ca), sizeof ca);
    std::atomic<bool> stop{false};
    std::thread echoer([&] {
        std::uint8_t buf[256];
        while (!stop) {
            // A timeout or an error gives n <= 0; nothing is echoed and the loop tests stop again.
            ssize_t n = ::recv(echo, buf, sizeof buf, 0);
            if (n > 0) ::send(echo, buf, static_cast<std::size_t>(n), 0);
        }
    });
    std::uint8_t out[40], in[256];
    std::memset(out, 0xA5, sizeof out);
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ::send(client, out, sizeof out, 0);
        ssize_t n = ::recv(client, in, sizeof in, 0);
        auto t1 = std::chrono::steady_clock::now();
        if (n != 40) {
            state.SkipWithError("lost datagram");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    // Set before the shutdown that wakes the blocked receive, or the thread could go round and
    // wait once more. The sockets are closed only after the join, so the thread never uses a
    // closed descriptor.
    stop = true;
    ::shutdown(echo, SHUT_RDWR);
    echoer.join();
    ::close(client);
    ::close(echo);
    ReportLatency(state, us);
}

// A Call through RpcUdpDuplexClient::InvokeSync against an echo service answering every Call
// with a Void reply carrying its seqid.
void Udp_InvokeSyncRoundTrip(benchmark::State& state) {
    sockaddr_in sa;
    int server = BoundSocket(sa);
    std::atomic<bool> stop{false};
    std::thread service([&] {
        std::uint8_t buf[65536];
        bool connected = false;
        while (!stop) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(server, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            // 21 bytes are the 8 in front of the key plus the 13 copied below, so a shorter
            // datagram cannot be answered. A timeout, with n = -1, leaves by the same test.
            if (n < 21 || buf[12] != 1) continue;  // envelope(4) + H(4) + key(4), then the type
            // The reply has 29 bytes. 25 is what follows the first length field, and 13 is the
            // length of the header copied in next.
            std::uint8_t reply[4 + 4 + 13 + 4 + 4] = {0, 0, 0, 25, 0, 0, 0, 13};
            std::memcpy(reply + 8, buf + 8, 13);  // key, type, seqid, reserved
            // The copied header still carries the call's type 1; only this byte changes, so the
            // key and seqid go back as they came.
            reply[12] = 2;
            // The body's length, 4, followed by its four bytes; together they fill the reply from
            // offset 21 to its end.
            const std::uint8_t tail[] = {0, 0, 0, 4, 1, 0, 0, 0};
            std::memcpy(reply + 21, tail, sizeof tail);
            // Answered like the raw echo: over a socket connected to its one peer.
            if (!connected) connected = ::connect(server, reinterpret_cast<sockaddr*>(&from), len) == 0;
            ::send(server, reply, sizeof reply, 0);
        }
    });
    auto client = std::make_shared<RpcUdpDuplexClient>();
    client->Connect("127.0.0.1", ntohs(sa.sin_port));
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto r = client->InvokeSync("bench.echo", {7}, 2000);
        auto t1 = std::chrono::steady_clock::now();
        if (!r) {
            state.SkipWithError("no reply");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    client->Close();
    stop = true;
    ::shutdown(server, SHUT_RDWR);
    service.join();
    ::close(server);
    ReportLatency(state, us);
}

// The two round trips above, trip by trip in turn in one loop, so a slow spell of the machine
// weighs on both alike: medians of each and their ratio. On a loaded machine the call comes out
// slower here than when it runs on its own (why is not settled yet), so this is shown beside the
// anchor-style figure, not instead of it.
void Udp_CallVsRawInTurn(benchmark::State& state) {
    sockaddr_in ca, ea, sa;
    int rawClient = BoundSocket(ca), echo = BoundSocket(ea), server = BoundSocket(sa);
    ::connect(rawClient, reinterpret_cast<sockaddr*>(&ea), sizeof ea);
    ::connect(echo, reinterpret_cast<sockaddr*>(&ca), sizeof ca);
    std::atomic<bool> stop{false};
    std::thread echoer([&] {
        std::uint8_t buf[256];
        while (!stop) {
            ssize_t n = ::recv(echo, buf, sizeof buf, 0);
            if (n > 0) ::send(echo, buf, static_cast<std::size_t>(n), 0);
        }
    });
    std::thread service([&] {
        std::uint8_t buf[65536];
        bool connected = false;
        while (!stop) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(server, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 21 || buf[12] != 1) continue;
            std::uint8_t reply[4 + 4 + 13 + 4 + 4] = {0, 0, 0, 25, 0, 0, 0, 13};
            std::memcpy(reply + 8, buf + 8, 13);
            reply[12] = 2;
            const std::uint8_t tail[] = {0, 0, 0, 4, 1, 0, 0, 0};
            std::memcpy(reply + 21, tail, sizeof tail);
            // Answered like the raw echo: over a socket connected to its one peer.
            if (!connected) connected = ::connect(server, reinterpret_cast<sockaddr*>(&from), len) == 0;
            ::send(server, reply, sizeof reply, 0);
        }
    });
    auto client = std::make_shared<RpcUdpDuplexClient>();
    client->Connect("127.0.0.1", ntohs(sa.sin_port));
    std::uint8_t out[40], in[256];
    std::memset(out, 0xA5, sizeof out);
    std::vector<double> raw, call;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ::send(rawClient, out, sizeof out, 0);
        ssize_t n = ::recv(rawClient, in, sizeof in, 0);
        // One reading ends the raw trip and starts the call, so the two timed spans touch. The
        // results are checked only after t2, which keeps the checks out of both.
        auto t1 = std::chrono::steady_clock::now();
        auto r = client->InvokeSync("bench.echo", {7}, 2000);
        auto t2 = std::chrono::steady_clock::now();
        // A failure in either trip drops the pair, so raw and call always have the same length and
        // the later test for an empty raw covers both.
        if (n != 40 || !r) {
            state.SkipWithError("lost datagram");
            break;
        }
        raw.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        call.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    client->Close();
    stop = true;
    ::shutdown(echo, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    echoer.join();
    service.join();
    ::close(rawClient);
    ::close(echo);
    ::close(server);
    if (raw.empty()) return;
    std::sort(raw.begin(), raw.end());
    std::sort(call.begin(), call.end());
    state.counters["raw_median_us"] = raw[raw.size() / 2];
    state.counters["call_median_us"] = call[call.size() / 2];
    // A ratio of the two medians, not a median of per-trip ratios: medians of 10 and 15
    // microseconds give 1.5.
    state.counters["call_to_raw"] = call[call.size() / 2] / raw[raw.size() / 2];
}

}  // namespace

BENCHMARK(Codec_EncodePlayerRank);
BENCHMARK(Codec_DecodePlayerRank);
BENCHMARK(Codec_EncodePlayerList8);
BENCHMARK(Codec_DecodePlayerList8);
BENCHMARK(Hand_EncodePlayerList8);
BENCHMARK(Hand_DecodePlayerList8);
// The fixed count gives the percentiles 20000 samples. Real time is used because a round trip is
// mostly waiting while other threads work, which the main thread's CPU time would not show.
BENCHMARK(Udp_RawPingPong)->Iterations(20000)->UseRealTime();
BENCHMARK(Udp_InvokeSyncRoundTrip)->Iterations(20000)->UseRealTime();
BENCHMARK(Udp_CallVsRawInTurn)->Iterations(20000)->UseRealTime();

int main(int argc, char** argv) {
    DebugLog::SetLevel(LogLevel::Off);  // the framework logs every frame; not part of the timing
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the arguments it knows, so whatever is left is a mistake, and
    // the program stops with 1 before running anything.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
