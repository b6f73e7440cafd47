// The server side of the duplex protocol on its own: replies to Calls, silence for one-way
// calls, and our own Calls matched to their replies by sequence id and sender.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <atomic>
#include <thread>

#include "GameTestPeers.h"
#include "server/game/GameRpcServer.h"

namespace {

// Runs a real server on a loopback socket with its io_context on a separate thread, while the test
// thread plays the peers. State belonging to the server is touched through OnIo once that thread
// runs. The io_context is declared before the work guard and the server because both are built
// from it.
class GameRpcServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, which the tests read back with LocalPort.
        ASSERT_FALSE(server.Bind("127.0.0.1", 0));
        server.Method("playerServer.heartbeat", {TypeOf<std::int32_t>()},
                      [this](const GameRpcServer::Endpoint& from, std::vector<RpcValue>& a) {
                          lastFrom = from;
                          // Widened to 64 bits before the multiplication, so a large argument can
                          // not overflow 32 bits.
                          return RpcValue(std::int64_t{a[0].Get<std::int32_t>()} * 1000);
                      });
        server.Method("playerServer.login", {TypeOf<std::int32_t>()},
                      [this](const GameRpcServer::Endpoint& from, std::vector<RpcValue>&) {
                          // Stored before the counter goes up, so a test that has seen the count
                          // rise knows that the address is there for its next OnIo call.
                          lastFrom = from;
                          ++logins;
                          return RpcValue();
                      });
        server.Start();
        thread = std::thread([this] { io.run(); });
    }
    void TearDown() override {
        // Both steps run on the io thread, where the handlers run. Dropping the work guard is what
        // lets run() return once nothing is pending; without it the join would wait forever.
        asio::post(io, [this] {
            server.Close();
            work.reset();
        });
        thread.join();
    }
    // Runs fn on the io thread.
    void OnIo(std::function<void()> fn) { asio::post(io, std::move(fn)); }

    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
    GameRpcServer server{io};
    std::thread thread;
    GameRpcServer::Endpoint lastFrom;  // io thread only
    std::atomic<int> logins{0};
};

}  // namespace

TEST_F(GameRpcServerTest, CallIsAnsweredWithItsSeqidAndTheBareMethodName) {
    RawGamePeer peer(server.LocalPort());
    peer.Send(GameRequest("playerServer.heartbeat", {7}, 1, 41));
    auto reply = peer.ReceiveFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->head.type, 2);
    EXPECT_EQ(reply->head.seqid, 41);
    EXPECT_EQ(reply->head.serviceMethodName, StringHashCode("heartbeat"));
    // One type byte (10), two bytes of field id, eight big-endian value bytes and a closing 0. The
    // value is 7 * 1000 = 7000 = 0x1b58.
    const std::vector<std::uint8_t> want{10, 0, 0, 0, 0, 0, 0, 0, 0, 0x1b, 0x58, 0};  // I64 7000, field 0
    EXPECT_EQ(reply->binary, want);
}

TEST_F(GameRpcServerTest, OnewayCallRunsTheHandlerAndSendsNothing) {
    RawGamePeer peer(server.LocalPort());
    peer.Send(GameRequest("playerServer.login", {7}, 4, 5));
    ASSERT_TRUE(WaitFor([&] { return logins == 1; }));
    // Two envelopes in one datagram are both read, in order.
    auto one = GameRequest("playerServer.login", {8}, 4, 6);
    // The heartbeat is a probe: it is handled after the login and does get a reply. Had either
    // login been answered, that reply would arrive first with seqid 5 or 6 instead of 7.
    auto two = GameRequest("playerServer.heartbeat", {8}, 1, 7);
    one.insert(one.end(), two.begin(), two.end());
    peer.Send(one);
    auto reply = peer.ReceiveFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->head.seqid, 7) << "the login got a reply";
    EXPECT_EQ(logins, 2);
}

TEST_F(GameRpcServerTest, OurCallCompletesOnItsReplyFromItsPeerOnlyOrTimesOut) {
    RawGamePeer client(server.LocalPort());
    RawGamePeer stranger(server.LocalPort());
    // The login gives the server this client's address in lastFrom, which the Calls below are sent
    // to.
    client.Send(GameRequest("playerServer.login", {1}, 4, 1));
    ASSERT_TRUE(WaitFor([&] { return logins == 1; }));
    std::atomic<int> replied{0}, timedOut{0};
    OnIo([&] {
        auto done = [&](bool ok) { ++(ok ? replied : timedOut); };
        // The long timeout leaves room for the stranger's attempt before the real reply. The
        // second Call is never answered, so its 50 ms run out and it counts as timed out.
        server.Call(lastFrom, "GameCallback.question", {3, 1, 1}, std::chrono::milliseconds(5000), done);
        server.Call(lastFrom, "GameCallback.questionEnd", {}, std::chrono::milliseconds(50), done);
    });
    auto first = client.ReceiveFrame();
    auto second = client.ReceiveFrame();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->head.type, 1);
    EXPECT_EQ(first->head.serviceMethodName, StringHashCode("GameCallback.question"));
    EXPECT_NE(first->head.seqid, second->head.seqid);
    // A reply from anyone else is not the answer; the login after it shows it has been read.
    stranger.Send(GameEnvelope(GameFrame(StringHashCode("question"), 2, first->head.seqid, {1, 0, 0, 0})));
    // Sent from the same socket as the false reply, so once this login is counted the reply before
    // it has been handled and replied can be checked without a sleep.
    stranger.Send(GameRequest("playerServer.login", {2}, 4, 1));
    ASSERT_TRUE(WaitFor([&] { return logins == 2; }));
    EXPECT_EQ(replied, 0);
    client.Send(GameEnvelope(GameFrame(StringHashCode("question"), 2, first->head.seqid, {1, 0, 0, 0})));
    ASSERT_TRUE(WaitFor([&] { return replied == 1 && timedOut == 1; }));
    // The stranger's reply is the one refusal; neither the client's reply nor the timeout adds to
    // the count.
    EXPECT_EQ(server.Refused(), 1u);
}
