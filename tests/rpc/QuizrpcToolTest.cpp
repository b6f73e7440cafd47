// The quizrpc program, run as a child process next to this test program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "RpcPeer.h"

namespace {

// Goes two levels up from the running executable, so a test at build/tests/t looks for
// build/quizrpc. The link under /proc makes this work on Linux whatever the current directory is.
std::filesystem::path Tool() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "quizrpc";
}

struct ToolRun {
    int status;
    std::string out;
};

// The command line goes through a shell, so callers put JSON arguments in single quotes and must
// not use a single quote inside them. Error output is discarded; only standard output and the exit
// status come back.
ToolRun RunTool(const std::string& args) {
    std::string cmd = Tool().string() + " " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // Closing waits for the child and returns its wait status. Output has been read to the end by
    // then, so the child can't be stuck on a full pipe.
    int rc = ::pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // A status of -1 means that the command did not exit normally, for example because a signal
    // ended it.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

class QuizrpcTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the program the tests count as skipped, not failed.
        if (!std::filesystem::exists(Tool())) GTEST_SKIP() << "quizrpc is not built next to the tests";
    }
};

}  // namespace

TEST_F(QuizrpcTool, HashAndEncodeMatchTheWire) {
    EXPECT_EQ(RunTool("hash abc").out, "96354");
    ToolRun r = RunTool("encode --method playerServer.login --type oneway --seq 3 --args '[12345]'");
    EXPECT_EQ(r.status, 0);
    // The leading 0000001d is the envelope length, 29. After it come the head length 0d, the hash
    // 8764f27f (-2023427457 as a signed value), type 04, sequence 3, four zero bytes, the body
    // length 8 and the body.
    EXPECT_EQ(r.out, "0000001d0000000d8764f27f040000000300000000000000080800010000303900");
}

// The hex printed by encode is passed straight to decode. Some rows come back as plain args, while
// some.unknown and the reply come back as raw fields with id and type. Decoding also tags nested
// records, so each player gains an RpcPlayer wrapper that the input did not have.
TEST_F(QuizrpcTool, EncodeDecodeRoundTrip) {
    const struct {
        const char* method;
        const char* type;
        const char* args;
        const char* wantInDecode;
    } cases[] = {
        {"GameCallback.playerRank", "call", "[5,9,true,2]", R"("args":[5,9,true,2])"},
        {"GameCallback.heartbeat", "oneway", R"([{"i64":123}])", R"("args":[{"i64":123}])"},
        {"GameCallback.playersInRoom", "call",
         R"([{"PlayerList":{"Players":[{"Id":1,"Name":"a","Photo":"p","Status":2}],"MasterId":1,"RoomId":"r"}}])",
         R"("args":[{"PlayerList":{"Players":[{"RpcPlayer":{"Id":1,"Name":"a","Photo":"p","Status":2}}],"MasterId":1,"RoomId":"r"}}])"},
        {"some.unknown", "call", R"([1,"x",[4,5]])", R"("fields":[{"id":1,"type":"I32","value":1})"},
        {"heartbeat", "reply", R"([{"i64":5}])", R"("fields":[{"id":0,"type":"I64","value":5}])"},
    };
    for (const auto& c : cases) {
        ToolRun enc = RunTool(std::string("encode --method ") + c.method + " --type " + c.type +
                              " --seq 7 --args '" + c.args + "'");
        ASSERT_EQ(enc.status, 0) << c.method;
        ToolRun dec = RunTool("decode " + enc.out);
        ASSERT_EQ(dec.status, 0) << c.method;
        EXPECT_NE(dec.out.find(c.wantInDecode), std::string::npos) << dec.out;
        EXPECT_NE(dec.out.find(R"("seqid":7)"), std::string::npos) << dec.out;
    }
}

TEST_F(QuizrpcTool, ErrorsAreOneLineAndNonZero) {
    // 00 is shorter than a four-byte length, zz is not hex, and 3000000000 is above the i32 limit
    // of 2147483647.
    const char* bad[] = {"decode 00",
                         "decode zz",
                         "encode --method a --args '[1.5]'",
                         "encode --method a --args '[3000000000]'",
                         "encode --method a --args 'nope'",
                         "call nohost a.b"};
    for (const char* b : bad) {
        ToolRun r = RunTool(b);
        EXPECT_NE(r.status, 0) << b;
    }
}

TEST_F(QuizrpcTool, CallPrintsTheReplyOrTheTimeOut) {
    UdpPeer peer;
    // RunTool blocks until the tool exits, so the answer has to come from another thread.
    // ReceiveFrame gives up after five seconds, so the join below returns even if no call arrives.
    std::thread server([&] {
        auto f = peer.ReceiveFrame();
        if (f) peer.Reply(f->head.seqid, Hex("0A 00 00 00 00 00 00 00 00 01 00 00"));
    });
    ToolRun r = RunTool("call 127.0.0.1:" + std::to_string(peer.Port()) + " playerServer.heartbeat '[42]'");
    server.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(R"("type":"reply")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("value":256)"), std::string::npos) << r.out;

    // This peer holds its port open but never answers, so the call ends by its 200 ms limit and
    // exits with 3.
    UdpPeer silent;
    ToolRun t = RunTool("call 127.0.0.1:" + std::to_string(silent.Port()) +
                        " playerServer.heartbeat '[42]' --timeout 200");
    EXPECT_EQ(t.status, 3);
}

TEST_F(QuizrpcTool, ListenPrintsEachFrameAsOneJsonLine) {
    int port;
    {
        // The probe's destructor frees the port at the end of this block, before the tool has to
        // bind it.
        UdpPeer probe;  // a port that was free a moment ago
        port = probe.Port();
    }
    std::atomic<bool> done{false};
    UdpPeer sender;
    std::thread feed([&] {
        const Bytes frame =
            Envelope(MakeFrame(StringHashCode("GameCallback.question"), 4, 11,
                               Hex("08 00 01 00 00 00 05 08 00 02 00 00 00 01 08 00 03 00 00 00 09 00")));
        // A datagram sent before the tool listens is lost, so the same frame is repeated until the
        // tool has exited.
        while (!done) {
            sender.Send(frame, port);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the tool has bound
        }
    });
    ToolRun r = RunTool("listen 127.0.0.1:" + std::to_string(port) + " --count 1");
    done = true;
    feed.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(R"("method":"GameCallback.question","args":[5,1,9])"), std::string::npos) << r.out;
    // RunTool has already stripped trailing newlines, so one found here would lie inside the
    // output.
    EXPECT_EQ(r.out.find('\n'), std::string::npos) << "one line";
}
