// The UDP connection against a raw loopback peer: calls, replies, server calls, time-outs.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>

#include "RpcPeer.h"
#include "TestCallback.h"
#include "rpc/RpcClock.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/RpcUdpDuplexClient.h"
#include "rpc/ServiceDispatcher.h"
#include "rpc/TUdp.h"
#include "rpc/UdpRealRpcConnection.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

// Collects the results of one or more calls. Callback() captures this, so an Outcome has to
// outlive every call that can still complete into it.
struct Outcome {
    std::mutex mu;  // guards results
    std::vector<std::shared_ptr<RpcResult>> results;
    RpcCallback Callback() {
        return [this](std::shared_ptr<RpcResult> r) {
            std::scoped_lock lock(mu);
            results.push_back(std::move(r));
        };
    }
    std::size_t Count() {
        std::scoped_lock lock(mu);
        return results.size();
    }
    // Throws std::out_of_range for a result that has not come yet, so tests wait on Count() first.
    std::shared_ptr<RpcResult> At(std::size_t i) {
        std::scoped_lock lock(mu);
        return results.at(i);
    }
};

class UdpConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client = std::make_shared<RpcUdpDuplexClient>();
        ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port()));
        // The client hands out a general connection; the cast checks that it is the UDP kind. The
        // pointer kept here also lets tests examine the connection after the client has closed it.
        conn = std::dynamic_pointer_cast<UdpRealRpcConnection>(client->Conn());
        ASSERT_TRUE(conn);
    }
    void TearDown() override {
        // Close comes before the count, since calls left outstanding by a test have to be out of
        // the table by then. The table is static: an entry left here would disturb the counts of
        // the next test.
        client->Close();
        SetCurrentTimeMillisSource(nullptr);
        EXPECT_EQ(UdpRealRpcConnection::ClassTransMap().Count(), 0);
    }
    // Sends a server request to the client's socket.
    void ServerCalls(const char* method, std::uint8_t type, std::int32_t seq, const Bytes& body) {
        // The method key is the hash of the full "Service.method" name. The client's port is
        // passed explicitly because a test may call this before the client has sent anything.
        peer.Send(Envelope(MakeFrame(StringHashCode(method), type, seq, body)), conn->LocalPort());
    }

    UdpPeer peer;
    std::shared_ptr<RpcUdpDuplexClient> client;
    std::shared_ptr<UdpRealRpcConnection> conn;
};

}  // namespace

TEST_F(UdpConnectionTest, CallIsOneEnvelopePerDatagramAndReplyCompletesIt) {
    Outcome out;
    std::int32_t seq = client->Invoke("roomServer.status", out.Callback(), {7});
    auto datagram = peer.Receive();
    ASSERT_TRUE(datagram);
    auto frame = ParseEnvelope(*datagram);
    ASSERT_TRUE(frame) << ToHex(*datagram);
    EXPECT_EQ(frame->head.serviceMethodName, StringHashCode("roomServer.status"));
    EXPECT_EQ(frame->head.type, 1);
    EXPECT_EQ(frame->head.seqid, seq);
    // 08 is a 32-bit integer field, 00 01 its id, then the value 7; the last 00 ends the
    // arguments.
    EXPECT_EQ(frame->binary, Hex("08 00 01 00 00 00 07 00"));
    EXPECT_TRUE(UdpRealRpcConnection::ClassTransMap().Contains(seq));

    // The reply is matched by sequence id. Its value sits in field 0, and 2A is 42.
    peer.Reply(seq, Hex("08 00 00 00 00 00 2A 00"));
    ASSERT_TRUE(WaitFor([&] { return out.Count() == 1; }));
    EXPECT_EQ(out.At(0)->Get<std::int32_t>(), 42);
    EXPECT_FALSE(out.At(0)->GetError());
    // Checked without waiting, so the entry has to be out of the table by the time the callback
    // has stored its result.
    EXPECT_FALSE(UdpRealRpcConnection::ClassTransMap().Contains(seq));
}

TEST_F(UdpConnectionTest, SequenceIdsAreConsecutiveAndStayPositiveAfterWrap) {
    std::int32_t a = client->Service("roomServer.x", {});
    std::int32_t b = client->Service("roomServer.x", {});
    // Holds as long as nothing else in the process takes an id between the two calls, as the
    // manager hands out ids for all connections.
    EXPECT_EQ(b, a + 1);
    // Sets the last id given out, not the next one: 2,147,483,646 makes the next call return
    // 2,147,483,647. The manager is shared, so later tests go on from the low ids reached here.
    RpcConnectionManager::INSTANCE().SetSeqidForTest(INT_MAX - 1);
    EXPECT_EQ(RpcConnectionManager::INSTANCE().GetSeqid(), INT_MAX);
    EXPECT_EQ(RpcConnectionManager::INSTANCE().GetSeqid(), 1) << "skips 0 and negatives after the wrap";
    EXPECT_EQ(RpcConnectionManager::INSTANCE().GetSeqid(), 2);
}

TEST_F(UdpConnectionTest, OneWayCallIsSentButNotRegistered) {
    int before = UdpRealRpcConnection::ClassTransMap().Count();
    client->Service("roomServer.finisheQuestion", {1, 2, true});
    auto frame = peer.ReceiveFrame();
    ASSERT_TRUE(frame);
    // Type 4 marks a call that expects no reply. Nothing would ever complete a table entry for it,
    // which is why the count below must not grow.
    EXPECT_EQ(frame->head.type, 4);
    // Fields are numbered from 1 in argument order: integer 1, integer 2, then 02 00 03 01, a bool
    // field with id 3 that is true.
    EXPECT_EQ(frame->binary, Hex("08 00 01 00 00 00 01 08 00 02 00 00 00 02 02 00 03 01 00"));
    EXPECT_EQ(UdpRealRpcConnection::ClassTransMap().Count(), before);
}

TEST_F(UdpConnectionTest, ServerCallsRegisteredServiceAndGetsVoidReply) {
    auto handler = std::make_shared<TestCallback>();
    client->Callback(handler);
    ServerCalls("GameCallback.heartbeat", 1, 77, Hex("0A 00 01 00 00 00 00 00 00 01 00 00"));
    auto reply = peer.ReceiveFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->head.type, 2);
    EXPECT_EQ(reply->head.seqid, 77);
    // The reply carries the hash of the bare method name, while the request was addressed by the
    // hash of "GameCallback.heartbeat".
    EXPECT_EQ(reply->head.serviceMethodName, StringHashCode("heartbeat"));
    // A void result is field type 01 with id 0 and no value, followed by the end byte.
    EXPECT_EQ(reply->binary, Hex("01 00 00 00"));
    // The last two bytes of the argument are 01 00, so the timestamp is 1 * 256 + 0.
    EXPECT_EQ(handler->lastTimestamp.load(), 256);

    // A one-way request runs the handler and sends nothing: the next frame is the reply to the
    // call that follows it.
    ServerCalls("GameCallback.playerRank", 4, 78,
                Hex("08 00 01 00 00 00 05 08 00 02 00 00 00 09 02 00 03 01 08 00 04 00 00 00 02 00"));
    ServerCalls("GameCallback.add", 1, 79, Hex("08 00 01 00 00 00 02 08 00 02 00 00 00 03 00"));
    reply = peer.ReceiveFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->head.seqid, 79);
    EXPECT_EQ(reply->binary, Hex("08 00 00 00 00 00 05 00"));
    // There is no wait for playerRank: the test relies on requests being handled in the order they
    // arrive, so the reply to 79 means that 78 has already run.
    std::scoped_lock lock(handler->mu);
    ASSERT_EQ(handler->ranks.size(), 1u);
    EXPECT_EQ(handler->ranks[0].playerid, 5);
    EXPECT_EQ(handler->ranks[0].questid, 9);
    EXPECT_TRUE(handler->ranks[0].correct);
    EXPECT_EQ(handler->ranks[0].rank, 2);
}

TEST_F(UdpConnectionTest, BadDatagramsAreLoggedAndDroppedAndReadingGoesOn) {
    LogCapture log;
    auto handler = std::make_shared<TestCallback>();
    client->Callback(handler);
    const int port = conn->LocalPort();
    const Bytes heartbeat = Hex("0A 00 01 00 00 00 00 00 00 00 01 00");
    // Each case pairs a bad datagram with a piece of text that must reach the log. The lengths are
    // signed 32-bit numbers: FF FF FF FF reads as -1, and 7F FF FF FF as 2,147,483,647, far more
    // than any datagram holds.
    const struct {
        const char* what;
        Bytes datagram;
        const char* logged;
    } cases[] = {
        {"truncated envelope", Hex("00 00 00"), "Process"},
        {"envelope longer than datagram", Concat({Hex("7F FF FF F0"), MakeFrame(1, 1, 1, Hex("00"))}),
         "Process"},
        {"negative envelope length", Hex("FF FF FF FF 00 00 00 00"), "Process"},
        {"wrong head length", Envelope(Concat({Hex("00 00 00 0C"), Bytes(13, 0), Hex("00 00 00 01 00")})),
         "Unknow message type"},
        {"unknown type", Envelope(MakeFrame(1, 9, 1, Hex("00"))), "Unknow message type"},
        {"reply for unknown seqid", Envelope(MakeFrame(1, 2, 424242, Hex("01 00 00 00"))),
         "Can't find the transaction with seqid 424242"},
        {"unknown method key", Envelope(MakeFrame(StringHashCode("GameCallback.nope"), 1, 5, Hex("00"))),
         "can not find service for num"},
        {"undeclared field in a record",
         Envelope(MakeFrame(StringHashCode("GameCallback.playersInRoom"), 1, 6,
                            Hex("0C 00 01 08 00 09 00 00 00 01 00 00"))),
         "Process"},
        {"wrong field type",
         Envelope(
             MakeFrame(StringHashCode("GameCallback.heartbeat"), 1, 7, Hex("0B 00 01 00 00 00 01 41 00"))),
         "method name TestCallback.heartbeat"},
        {"list of lists",
         Envelope(MakeFrame(StringHashCode("GameCallback.playersInRoom"), 1, 8,
                            Hex("0C 00 01 11 00 01 11 00 00 00 01 08 00 00 00 00 00 00"))),
         "Process"},
        {"huge string length",
         Envelope(MakeFrame(StringHashCode("GameCallback.add"), 1, 9, Hex("0B 00 01 7F FF FF FF"))),
         "Process"},
        {"handler fails", Envelope(MakeFrame(StringHashCode("GameCallback.fail"), 1, 10, Hex("00"))),
         "method name TestCallback.fail"},
    };
    for (const auto& c : cases) {
        // Several cases expect the same text, such as "Process", so a line left from the case
        // before would satisfy the check.
        log.Clear();
        peer.Send(c.datagram, port);
        // The reading thread serves the next datagram: a good call right after is answered.
        peer.Send(Envelope(MakeFrame(StringHashCode("GameCallback.heartbeat"), 1, 1000, heartbeat)), port);
        // The first frame back must belong to the good call. A reply to the bad datagram would
        // come ahead of it with an id other than 1000.
        auto reply = peer.ReceiveFrame();
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->head.seqid, 1000) << c.what << ": the bad datagram got a reply";
        // The good reply shows that the reader has got past the bad datagram, so its log line is
        // expected without a wait.
        EXPECT_TRUE(log.Has(c.logged)) << c.what;
    }
}

namespace {
// Resident memory of this process in KiB. The second number in statm counts pages: with 4096-byte
// pages, 500 pages give 500 * 4 = 2000. The result is 0 when the file cannot be opened or parsed.
long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

TEST_F(UdpConnectionTest, FloodOfHostileDatagramsKeepsMemoryBoundedAndServing) {
    auto handler = std::make_shared<TestCallback>();
    client->Callback(handler);
    const int port = conn->LocalPort();
    // Lengths that claim up to 2 GiB, lists that claim 2^31 elements, and plain junk.
    const Bytes hostile[] = {
        Concat({Hex("7F FF FF FF"), Bytes(60000, 0xAB)}),
        Envelope(
            MakeFrame(StringHashCode("GameCallback.friendStatus"), 1, 1, Hex("11 00 01 0C 7F FF FF FF 00"))),
        Envelope(Concat({Hex("00 00 00 0D"), Bytes(13, 1), Hex("7F FF FF FF")})),
        Bytes(1500, 0xFF),
    };
    // Measured after the hostile datagrams are built, so their own storage is not counted as
    // growth.
    const long before = ResidentKiB();
    // The four datagrams take turns, 750 sends each. The largest is 60,004 bytes, which still fits
    // in one UDP datagram over IPv4.
    for (int i = 0; i < 3000; ++i) {
        peer.Send(hostile[i % 4], port);
        // True for i = 199, 399 and so on up to 2999, which makes 15 checks, the last one after
        // the final hostile datagram.
        if (i % 200 == 199) {
            // The reader still serves: a good call is answered (re-sent while the kernel drops
            // what does not fit the socket's buffer).
            const Bytes good = Envelope(MakeFrame(StringHashCode("GameCallback.heartbeat"), 1, 5000 + i,
                                                  Hex("0A 00 01 00 00 00 00 00 00 00 01 00")));
            bool answered = false;
            for (int attempt = 0; attempt < 25 && !answered; ++attempt) {
                peer.Send(good, port);
                // Empties the socket until the right reply turns up or none comes in time. A good
                // call sent twice can be answered twice, so replies from an earlier round may
                // still be queued; the id tells them apart, 5199 from 5399 for instance.
                while (auto reply = peer.ReceiveFrame(200)) {
                    if (reply->head.seqid == 5000 + i) {
                        answered = true;
                        break;
                    }
                }
            }
            ASSERT_TRUE(answered) << "reading stopped after " << i << " hostile datagrams";
        }
    }
    // Both sides are in KiB, so 64 * 1024 is 64 MiB.
    EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "the flood grew the process by more than 64 MiB";
    EXPECT_LE(ByteBuffer::PoolCount(), ByteBuffer::poolMaxCount);
}

TEST_F(UdpConnectionTest, TwoEnvelopesInOneDatagramYieldTwoFramesInOrder) {
    Outcome out;
    std::int32_t s1 = client->Invoke("roomServer.a", out.Callback(), {});
    std::int32_t s2 = client->Invoke("roomServer.b", out.Callback(), {});
    // Takes both requests off the peer's socket, which also shows that each call went out in its
    // own datagram before the replies are joined into one.
    ASSERT_TRUE(peer.Receive());
    ASSERT_TRUE(peer.Receive());
    Bytes one = Envelope(MakeFrame(0, 2, s1, Hex("08 00 00 00 00 00 01 00")));
    Bytes two = Envelope(MakeFrame(0, 2, s2, Hex("08 00 00 00 00 00 02 00")));
    peer.Send(Concat({one, two}));
    ASSERT_TRUE(WaitFor([&] { return out.Count() == 2; }));
    // Compared as a set, so the check does not depend on which callback stored its result first.
    std::set<std::int32_t> values{out.At(0)->Get<std::int32_t>(), out.At(1)->Get<std::int32_t>()};
    EXPECT_EQ(values, (std::set<std::int32_t>{1, 2}));
}

TEST_F(UdpConnectionTest, SweepExpiresOnlyCallsOlderThanTheLimit) {
    // Starts where the real clock is: the manager's own periodic sweep may have read the real
    // clock just before the switch and walk the table after these calls were made; from an
    // earlier start they would look decades old to it and expire at once.
    std::atomic<std::int64_t> now{CurrentTimeMillis()};
    // The source reads now by reference, so each addition below moves the clock at once for
    // whoever asks. Other threads may ask too, hence the atomic.
    SetCurrentTimeMillisSource([&] { return now.load(); });
    Outcome old, young;
    client->Invoke("roomServer.old", old.Callback(), {});
    now += 1000;
    client->Invoke("roomServer.young", young.Callback(), {});
    now += 59'500;  // old: 60 500 ms, young: 59 500 ms
    RpcConnectionManager::INSTANCE().TimeoutTransactionDetector();
    ASSERT_TRUE(WaitFor([&] { return old.Count() == 1; }));
    // An expired call still gets a result object through its callback; the exception comes out
    // when the value is read.
    EXPECT_THROW(old.At(0)->GetValue(TypeOf<std::int32_t>()), TransactionTimeoutException);
    EXPECT_TRUE(old.At(0)->GetError());
    // Looked at after the old call has expired, so the sweep has run by then and has passed the
    // young one over.
    EXPECT_EQ(young.Count(), 0u);
    EXPECT_EQ(UdpRealRpcConnection::ClassTransMap().Count(), 1);
    // Brings the young call to 59,500 + 1000 = 60,500 ms, the age at which the old one expired.
    now += 1000;
    RpcConnectionManager::INSTANCE().TimeoutTransactionDetector();
    ASSERT_TRUE(WaitFor([&] { return young.Count() == 1; }));
}

TEST_F(UdpConnectionTest, DestroyFailsEveryOutstandingCall) {
    Outcome out;
    client->Invoke("roomServer.a", out.Callback(), {});
    client->Invoke("roomServer.b", out.Callback(), {});
    // The UDP connection accepts Destroy while it is open, whereas the TCP one ignores it until
    // Close. The table is empty on return, but the callbacks may still be on their way, so they
    // are waited for.
    conn->Destroy();
    EXPECT_EQ(UdpRealRpcConnection::ClassTransMap().Count(), 0);
    ASSERT_TRUE(WaitFor([&] { return out.Count() == 2; }));
    for (std::size_t i = 0; i < 2; ++i) {
        try {
            out.At(i)->GetValue(TypeOf<std::int32_t>());
            // Reached when GetValue returns normally. An exception of another type is not caught
            // here and fails the test through the framework.
            FAIL() << "no error";
        } catch (const DisconnectionException& e) {
            EXPECT_STREQ(e.what(), "Destroy Rpc connection");
        }
    }
}

TEST_F(UdpConnectionTest, InvokeSyncTimesOutAndLateReplyStillLeavesTheTable) {
    // Nobody reads the peer's socket during the wait, so the time-out of 100 passes and the
    // request stays queued for ReceiveFrame below.
    std::shared_ptr<RpcResult> r = client->InvokeSync("roomServer.slow", {1}, 100);
    EXPECT_EQ(r, nullptr);
    auto frame = peer.ReceiveFrame();
    ASSERT_TRUE(frame);
    // The time-out ends just the caller's wait. The transaction stays registered until a reply, a
    // sweep or a close takes it out.
    EXPECT_TRUE(UdpRealRpcConnection::ClassTransMap().Contains(frame->head.seqid));
    peer.Reply(frame->head.seqid, Hex("01 00 00 00"));
    EXPECT_TRUE(WaitFor([&] { return !UdpRealRpcConnection::ClassTransMap().Contains(frame->head.seqid); }));

    // With an answering peer the call returns its result.
    std::thread server([&] {
        auto f = peer.ReceiveFrame();
        if (f) peer.Reply(f->head.seqid, Hex("0A 00 00 00 00 00 00 00 00 00 05 00"));
    });
    std::shared_ptr<RpcResult> ok;
    // EXPECT rather than ASSERT, so that a failure still reaches the join below; returning with
    // the thread joinable would end the process.
    EXPECT_TRUE(client->InvokeSyncTime("roomServer.fast", {}, 5000, &ok));
    server.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Get<std::int64_t>(), 5);
}

TEST_F(UdpConnectionTest, CloseEndsTheReadingThreadAndLeavesTheCache) {
    LogCapture log;
    // The text includes the address and port, so the end of another connection's thread cannot be
    // mistaken for this one.
    const std::string line =
        "127.0.0.1:" + std::to_string(peer.Port()) + "------------------IO thread has dead";
    client->Close();
    EXPECT_TRUE(WaitFor([&] { return log.Has(line); }));
    // Polled because the reading thread may still be leaving the manager's list when Close
    // returns.
    EXPECT_TRUE(WaitFor([&] {
        for (auto& c : RpcConnectionManager::INSTANCE().Connections())
            if (c == conn) return false;
        return true;
    }));
    EXPECT_THROW(conn->Service("roomServer.x", {}), ArgumentException);
    // A new Connect makes a new connection.
    ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port()));
    // conn still holds the old connection, so its memory cannot be reused and different pointers
    // mean different objects.
    EXPECT_NE(client->Conn(), conn);
}

TEST(RpcConnectionManager, CachesByAddressAndPortWhateverTheType) {
    UdpPeer peer;
    auto& m = RpcConnectionManager::INSTANCE();
    auto a = m.GetConnection("127.0.0.1", peer.Port(), RpcConnectionType::UDP_DUPLEX);
    // Asks for the other type on purpose: the cache looks at address and port alone, so the UDP
    // connection made above comes back.
    auto b = m.GetConnection("127.0.0.1", peer.Port(), RpcConnectionType::DUPLEX);
    EXPECT_EQ(a, b);
    // Removal closes the connection as well as dropping it from the cache, which the empty Proto()
    // shows through the pointer still held in a.
    m.RemoveConnection("127.0.0.1", peer.Port());
    EXPECT_FALSE(a->Proto());

    EXPECT_ANY_THROW(m.GetConnection("localhost", 6100, RpcConnectionType::UDP_DUPLEX))
        << "host names fail at once";
    for (auto& c : m.Connections()) EXPECT_NE(c->RemoteAddress(), "localhost") << "nothing cached";
}

TEST(RpcDispatcher, RegistrationReplacesAndNeedsADeclaration) {
    ServiceDispatcher d;
    d.Regist(std::make_shared<TestCallback>());
    // One entry for each of the five methods that TestCallback lists in its service information.
    EXPECT_EQ(d.Count(), 5);
    EXPECT_TRUE(d.GetService(StringHashCode("GameCallback.heartbeat")));
    // Entries are keyed by the hash of the full name, so the bare method name finds nothing.
    EXPECT_FALSE(d.GetService(StringHashCode("heartbeat")));
    // Registering replaces the whole table instead of adding to it. A handler without a declared
    // service brings no methods, so the count falls from 5 to 0.
    d.Regist(std::make_shared<Undeclared>());
    EXPECT_EQ(d.Count(), 0);
}

TEST(TUdp, WriteRefusesNonZeroOffset) {
    TUdp udp("127.0.0.1", 9);
    std::uint8_t b[2] = {1, 2};
    try {
        // Offset 1 with length 1 stays inside the two-byte array, so it is the offset itself that
        // is refused and not an overrun.
        udp.Write(b, 1, 1);
        FAIL();
    } catch (const TTransportException& e) {
        EXPECT_STREQ(e.what(), "off must to be 0！");
    }
    TUdp noPort("127.0.0.1", 0);
    // Port 0 passes the constructor and is refused when the transport is opened.
    EXPECT_THROW(noPort.Open(), TTransportException);
}
