// Several senders on one connection, and replies racing the time-out sweep.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "RpcPeer.h"
#include "rpc/RpcClock.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/RpcUdpDuplexClient.h"
#include "rpc/UdpRealRpcConnection.h"
#include "support/WaitFor.h"

namespace {

// Answers every call with its own seqid as an I32 result until stopped.
class EchoServer {
  public:
    EchoServer() : thread_([this] { Run(); }) {}
    // Run waits at most 20 ms per round, so it soon sees the flag and the join is short.
    ~EchoServer() {
        stop_ = true;
        thread_.join();
    }
    int Port() const { return peer_.Port(); }
    void Hold(bool hold) { hold_ = hold; }
    std::vector<std::int32_t> HeldSeqids() {
        std::scoped_lock lock(mu_);
        return held_;
    }
    // Answers go out on the caller's thread, to the sender that peer_ saw last. Call this once all
    // expected calls are held, because Receive on the server thread rewrites that address with
    // each datagram. The list is not cleared, so a second call would answer the same ids again.
    void ReplyHeld() {
        for (std::int32_t s : HeldSeqids()) peer_.Reply(s, Concat({Hex("08 00 00"), BE32(s), Hex("00")}));
    }
    // Counts the datagrams that parse as one whole envelope, while datagrams counts everything
    // received. A gap between the two means that broken data arrived.
    std::atomic<int> frames{0};
    std::atomic<int> datagrams{0};

  private:
    void Run() {
        while (!stop_) {
            auto d = peer_.Receive(20);
            if (!d) continue;
            ++datagrams;
            auto f = ParseEnvelope(*d);
            if (!f) continue;
            ++frames;
            // Frames of other types, such as one-way calls, are counted but get no answer.
            if (f->head.type != 1) continue;
            if (hold_) {
                std::scoped_lock lock(mu_);
                held_.push_back(f->head.seqid);
                continue;
            }
            peer_.Reply(f->head.seqid, Concat({Hex("08 00 00"), BE32(f->head.seqid), Hex("00")}));
        }
    }
    UdpPeer peer_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hold_{false};
    std::mutex mu_;  // guards held_
    std::vector<std::int32_t> held_;
    // Declared last so that the socket, the flags and the mutex exist before the thread starts
    // using them.
    std::thread thread_;
};

}  // namespace

TEST(RpcConcurrency, SeveralSendersEachGetTheirOwnReplyOnce) {
    EchoServer server;
    auto client = std::make_shared<RpcUdpDuplexClient>();
    ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
    constexpr int kThreads = 4, kCalls = 40;
    std::mutex mu;
    std::map<std::int32_t, int> completions;  // seqid -> times its callback ran
    std::atomic<int> mismatched{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                // Each call has its own holder, shared with the callback, because the loop moves
                // on before the reply arrives.
                auto seq = std::make_shared<std::atomic<std::int32_t>>(0);
                std::int32_t s = client->Invoke("roomServer.echo",
                                                [&, seq](std::shared_ptr<RpcResult> r) {
                                                    // The reply can come in before Invoke has returned
                                                    // the sequence number to the sending thread. The
                                                    // callback waits for the store below, otherwise it
                                                    // would compare the result with 0.
                                                    WaitFor([&] { return seq->load() != 0; });
                                                    if (r->Get<std::int32_t>() != seq->load()) ++mismatched;
                                                    std::scoped_lock lock(mu);
                                                    ++completions[seq->load()];
                                                },
                                                {i});
                seq->store(s);
                client->Service("roomServer.oneway", {i});
            }
        });
    }
    for (auto& s : senders) s.join();
    EXPECT_TRUE(WaitFor(
        [&] {
            std::scoped_lock lock(mu);
            return completions.size() == kThreads * kCalls;
        },
        std::chrono::milliseconds(20000)));
    {
        std::scoped_lock lock(mu);
        for (auto& [seq, n] : completions) EXPECT_EQ(n, 1) << seq;
    }
    EXPECT_EQ(mismatched.load(), 0);
    // Each round sends one call and one one-way message, so 2 * 4 * 40 = 320 frames must arrive.
    EXPECT_TRUE(WaitFor([&] { return server.frames.load() == 2 * kThreads * kCalls; }))
        << server.frames.load() << " of " << server.datagrams.load() << " datagrams: "
        << "every envelope arrived whole, none interleaved";
    client->Close();
}

// Blocking calls back to back from several threads: the reading thread, serving each datagram in
// place, must hand each call its own reply, also when a broken datagram comes first.
TEST(RpcConcurrency, BlockingCallsInARowEachGetTheirOwnReply) {
    UdpPeer peer;
    std::atomic<bool> stop{false};
    // Set after Connect and before the callers start, so the server thread has the real port by
    // the time a call needs an answer.
    std::atomic<int> clientPort{0};
    std::thread server([&] {
        for (int n = 0; !stop; ++n) {
            auto d = peer.Receive(20);
            auto f = d ? ParseEnvelope(*d) : nullptr;
            // Seven bytes are the three-byte field header plus the i32, which therefore sits in
            // bytes 3 to 6.
            if (!f || f->head.type != 1 || f->binary.size() < 7) continue;
            // The reply carries the call's argument (an i32 in field 1) times 1000, plus 7.
            const std::int64_t arg = static_cast<std::int32_t>(
                (std::uint32_t{f->binary[3]} << 24) | (std::uint32_t{f->binary[4]} << 16) |
                (std::uint32_t{f->binary[5]} << 8) | std::uint32_t{f->binary[6]});
            const std::int64_t v = arg * 1000 + 7;
            Bytes body = Hex("0A 00 00");
            for (int shift = 56; shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(v >> shift));
            body.push_back(0);
            // The broken datagram goes out ahead of the real reply, so the reading thread has to
            // get past it to serve the waiting call. n also counts idle rounds, so the spacing in
            // calls varies.
            if (n % 5 == 1) peer.Send(Hex("00 00"), clientPort);  // too short for a length
            peer.Reply(f->head.seqid, body, clientPort);
        }
    });
    auto client = std::make_shared<RpcUdpDuplexClient>();
    ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port()));
    clientPort = std::dynamic_pointer_cast<UdpRealRpcConnection>(client->Conn())->LocalPort();
    constexpr int kThreads = 3, kCalls = 150;
    std::atomic<int> answered{0}, wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // Arguments never repeat between threads, since kCalls is below 1000. Thread 2,
                // call 149 sends 2149 and expects 2149007, so a reply handed to the wrong call
                // shows up as wrong.
                const int arg = t * 1000 + i;
                std::shared_ptr<RpcResult> r = client->InvokeSync("roomServer.echo", {arg}, 5000);
                // A null result ends this caller, and the missing calls then show in the answered
                // count.
                if (!r) return;
                ++answered;
                if (r->Get<std::int64_t>() != std::int64_t{arg} * 1000 + 7) ++wrong;
            }
        });
    }
    for (auto& c : callers) c.join();
    stop = true;
    server.join();
    EXPECT_EQ(answered.load(), kThreads * kCalls);
    EXPECT_EQ(wrong.load(), 0);
    client->Close();
}

TEST(RpcConcurrency, ReplyRacingTheSweepCompletesEachCallOnce) {
    EchoServer server;
    server.Hold(true);
    auto client = std::make_shared<RpcUdpDuplexClient>();
    ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
    std::atomic<std::int64_t> now{CurrentTimeMillis()};  // see SweepExpiresOnlyCallsOlderThanTheLimit
    // From here on, time stands still except where the test moves it. The source refers to a local
    // variable, so it is reset before the test ends.
    SetCurrentTimeMillisSource([&] { return now.load(); });
    constexpr int kCalls = 50;
    std::atomic<int> replies{0}, timeouts{0}, total{0};
    for (int i = 0; i < kCalls; ++i) {
        client->Invoke("roomServer.slow",
                       [&](std::shared_ptr<RpcResult> r) {
                           if (r->GetError())
                               ++timeouts;
                           else
                               ++replies;
                           // Raised last, so once total reaches kCalls both other counters are
                           // complete as well.
                           ++total;
                       },
                       {i});
    }
    // All calls must have reached the server before the clock moves, so that each one is pending
    // for both the sweep and the replies.
    ASSERT_TRUE(WaitFor([&] { return static_cast<int>(server.HeldSeqids().size()) == kCalls; }));
    now += 60'001;
    // The sweep and the replies run at the same time, and either may win any given call. A split
    // such as 30 replies and 20 time-outs is as good as 50 and 0; only the sum is fixed.
    std::thread sweep([] { RpcConnectionManager::INSTANCE().TimeoutTransactionDetector(); });
    server.ReplyHeld();
    sweep.join();
    ASSERT_TRUE(WaitFor([&] { return total.load() == kCalls; }));
    EXPECT_EQ(replies.load() + timeouts.load(), kCalls) << "no call completed twice or not at all";
    // Whichever side completes a call must also remove its entry.
    EXPECT_EQ(UdpRealRpcConnection::ClassTransMap().Count(), 0);
    SetCurrentTimeMillisSource(nullptr);
    client->Close();
}
