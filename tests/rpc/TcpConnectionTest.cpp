// The TCP connection against a loopback stream peer.
#include <gtest/gtest.h>

#include "RpcPeer.h"
#include "TestCallback.h"
#include "rpc/RealRpcConnection.h"
#include "rpc/RpcConnectionManager.h"
#include "rpc/RpcDuplexClient.h"
#include "rpc/RpcProxy.h"
#include "rpc/RpcResult.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

// Gives each test a fresh loopback listener and a client already connected to it.
class TcpConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client = std::make_shared<RpcDuplexClient>();
        // Accept gets its own thread so that it can wait while Connect runs here. The join comes
        // before accepted is read, so the plain bool needs no lock.
        std::thread accept([&] { accepted = peer.Accept(); });
        connected = client->Connect("127.0.0.1", peer.Port());
        accept.join();
        ASSERT_TRUE(connected);
        ASSERT_TRUE(accepted);
    }
    void TearDown() override { client->Close(); }

    TcpPeer peer;
    std::shared_ptr<RpcDuplexClient> client;
    bool connected = false;
    bool accepted = false;
};

}  // namespace

TEST_F(TcpConnectionTest, CallAndReplyOverTheStream) {
    // Guards got, since the callback may store it from another thread while WaitFor polls.
    std::mutex mu;
    std::shared_ptr<RpcResult> got;
    std::int32_t seq = client->Invoke("roomServer.status",
                                      [&](std::shared_ptr<RpcResult> r) {
                                          std::scoped_lock lock(mu);
                                          got = std::move(r);
                                      },
                                      {"abc"});
    auto frame = peer.ReceiveFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->head.seqid, seq);
    // 0B is a string field, 00 01 its id, 00 00 00 03 its length, 61 62 63 the text "abc", and the
    // last 00 ends the arguments.
    EXPECT_EQ(frame->binary, Hex("0B 00 01 00 00 00 03 61 62 63 00"));
    // The reply arrives split in two writes: the stream reader reassembles it.
    Bytes reply = Envelope(MakeFrame(0, 2, seq, Hex("0B 00 00 00 00 00 02 6F 6B 00")));
    // The cut after 7 bytes falls ahead of the reply's body, so neither write can be handled as a
    // whole frame.
    peer.Send(Bytes(reply.begin(), reply.begin() + 7));
    peer.Send(Bytes(reply.begin() + 7, reply.end()));
    ASSERT_TRUE(WaitFor([&] {
        std::scoped_lock lock(mu);
        return got != nullptr;
    }));
    EXPECT_EQ(got->Get<std::string>(), "ok");
}

TEST_F(TcpConnectionTest, ServerCallIsAnsweredAndOneWayCallIsRegistered) {
    auto handler = std::make_shared<TestCallback>();
    client->Callback(handler);
    // The body carries one 64-bit argument, 9. Type 1 asks for a reply, which must repeat sequence
    // id 5.
    peer.Send(Envelope(MakeFrame(StringHashCode("GameCallback.heartbeat"), 1, 5,
                                 Hex("0A 00 01 00 00 00 00 00 00 00 09 00"))));
    auto reply = peer.ReceiveFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->head.type, 2);
    EXPECT_EQ(reply->head.seqid, 5);
    EXPECT_EQ(reply->binary, Hex("01 00 00 00"));

    std::int32_t seq = client->Service("roomServer.finisheQuestion", {1});
    EXPECT_TRUE(RealRpcConnection::ClassTransMap().Contains(seq)) << "TCP registers one-way calls too";
    client->Conn()->GetClientTransaction(seq);
}

TEST_F(TcpConnectionTest, PeerClosingTheStreamEndsTheLoopAndRunsDisconnection) {
    LogCapture log;
    // Atomic because the handler can run outside the test thread.
    std::atomic<int> disconnected{0};
    client->OnDisconnection([&](RpcConnection&) { ++disconnected; });
    // Held here so the connection can still be examined after the manager has let go of it.
    auto conn = client->Conn();
    peer.CloseClient();
    ASSERT_TRUE(WaitFor([&] { return disconnected.load() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return log.Has("------------------IO thread has dead"); }));
    EXPECT_FALSE(conn->Proto());
    for (auto& c : RpcConnectionManager::INSTANCE().Connections()) EXPECT_NE(c, conn);
    // Read again after the thread has logged its end, so a second run of the handler before that
    // point would show as 2.
    EXPECT_EQ(disconnected.load(), 1) << "the loop ended once, it did not spin";
}

TEST_F(TcpConnectionTest, OversizedEnvelopeIsRefusedWithoutAllocating) {
    LogCapture log;
    auto conn = client->Conn();
    // The length claims 2,147,483,647 bytes and two follow. A reader that waited for the rest
    // would keep the connection open, and the wait below would fail.
    peer.Send(Hex("7F FF FF FF 00 00"));
    ASSERT_TRUE(WaitFor([&] { return !conn->Proto(); }))
        << "a stream cannot resynchronise after a refused length";
    EXPECT_TRUE(log.Has("Process"));
}

TEST_F(TcpConnectionTest, DestroyOnlyAfterClose) {
    std::atomic<int> failed{0};
    auto conn = client->Conn();
    // The peer never answers, so this call stays outstanding until the connection fails it.
    client->Invoke("roomServer.a", [&](std::shared_ptr<RpcResult> r) {
        if (r->GetError()) ++failed;
    });
    conn->Destroy();  // still open: nothing happens
    EXPECT_EQ(failed.load(), 0);
    client->Close();
    EXPECT_TRUE(WaitFor([&] { return failed.load() == 1; }));
}

TEST(RpcProxyTest, InvokeSyncOverCachedTcpConnection) {
    TcpPeer peer;
    // InvokeSync blocks the test thread until the reply comes, so the peer has to answer from
    // another one.
    std::thread server([&] {
        if (!peer.Accept()) return;
        auto f = peer.ReceiveFrame();
        if (f) peer.Send(Envelope(MakeFrame(0, 2, f->head.seqid, Hex("08 00 00 00 00 00 03 00"))));
    });
    auto proxy = RpcProxy::GetProxy("127.0.0.1", peer.Port());
    auto result = proxy->InvokeSync("playerServer.add", {1, 2});
    // Joined ahead of the assertion: ASSERT_TRUE returns on failure, and destroying a thread that
    // is still joinable ends the process.
    server.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Get<std::int32_t>(), 3);
    // The manager outlives the test and no fixture closes this connection, so the cached entry is
    // removed by hand.
    RpcConnectionManager::INSTANCE().RemoveConnection("127.0.0.1", peer.Port());
}

TEST(RpcConnectionManagerTcp, ConnectFailureCachesNothing) {
    int port;
    {
        // The port is read before the peer leaves its scope, which leaves a port number with no
        // listener of this test behind it.
        TcpPeer closed;
        port = closed.Port();
    }
    EXPECT_ANY_THROW(
        RpcConnectionManager::INSTANCE().GetConnection("127.0.0.1", port, RpcConnectionType::DUPLEX));
    for (auto& c : RpcConnectionManager::INSTANCE().Connections()) EXPECT_NE(c->RemotePort(), port);
}
