// Several players at once, each on its own thread, matching and playing against the game
// server while the test reads its counters: run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GameTestPeers.h"
#include "rpc/RpcResponse.h"
#include "server/game/GameServer.h"

namespace {

// What one player saw. lastRoomSize is overwritten by each room update, so it ends as the size in
// the last one received.
struct Outcome {
    int questions = 0;
    int gameEnds = 0;
    std::size_t lastRoomSize = 0;
};

// Plays one ranked battle as `uid` on a raw socket: answers every question, replies to Calls.
Outcome PlayOneBattle(int port, std::int32_t uid) {
    RawGamePeer peer(port);
    peer.Call("playerServer.login", {uid});
    peer.Call("roomServer.matchingRoom", {uid, 2});
    const RpcCatalogEntry* question = RpcCatalog::FindByName("GameCallback.question");
    const RpcCatalogEntry* room = RpcCatalog::FindByName("GameCallback.playersInRoom");
    const std::int32_t gameEnd = StringHashCode("GameCallback.gameEnd");
    Outcome out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each receive waits up to a second and a silent one just tries again. If gameEnd never comes,
    // the loop ends after about 20 seconds with gameEnds at 0, so the test fails instead of
    // hanging.
    while (out.gameEnds == 0 && std::chrono::steady_clock::now() < deadline) {
        auto frame = peer.ReceiveFrame(1000);
        if (!frame) continue;
        // No else follows: a Call is acknowledged with its own seqid and then still goes through
        // the dispatch below, because a question can itself arrive as a Call.
        if (frame->head.type == 1) {  // a Call: acknowledge it as a void method does
            RpcResponse reply;
            reply.seqId = frame->head.seqid;
            reply.serviceMethodName = StringHashCode("question");
            reply.Encode();
            peer.Send(GameEnvelope(reply.body->ToBinary()));
        }
        // The arguments can be decoded only once the method is known, since the parameter types
        // come from its catalog entry.
        RpcRequest r;
        r.body = frame;
        if (frame->head.serviceMethodName == question->key) {
            r.Decode(question->params);
            ++out.questions;
            // Answers at once with the id taken from the question, so a battle moves on without
            // any thinking time.
            peer.Call("roomServer.finisheQuestion", {uid, r.reqArgs[0].Get<std::int32_t>(), true});
        } else if (frame->head.serviceMethodName == room->key) {
            r.Decode(room->params);
            out.lastRoomSize =
                static_cast<const PlayerList&>(*r.reqArgs[0].Get<RpcRecordPtr>()).Players.size();
        } else if (frame->head.serviceMethodName == gameEnd) {
            ++out.gameEnds;
        }
    }
    return out;
}

}  // namespace

TEST(GameServerConcurrency, PlayersMatchingAtOnceAllFinishTheirBattles) {
    GameServer server;
    GameServerOptions opt;
    opt.assetsDir = QUIZ_ASSETS_DIR;
    opt.pace = GamePace::Fast();
    ASSERT_FALSE(server.Start(opt));
    constexpr int kPlayers = 6;
    // Sized before the threads start, so the vector never reallocates under them. Each thread
    // writes its own slot, and the slots are read only after the joins, so no lock is needed.
    std::vector<Outcome> outcomes(kPlayers);
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i)
        players.emplace_back([&, i] { outcomes[i] = PlayOneBattle(server.port(), 5000 + i); });
    std::atomic<bool> done{false};
    // Reads the counters in a tight loop for as long as the players run, so the reads overlap with
    // logins, matching and battles. It is stopped only after the players have been joined.
    std::thread watcher([&] {
        while (!done) {
            (void)server.OnlineCount();
            (void)server.Malformed();
        }
    });
    for (auto& t : players) t.join();
    done = true;
    watcher.join();
    for (int i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(outcomes[i].gameEnds, 1) << "player " << i;
        EXPECT_EQ(outcomes[i].questions, GameServer::kQuestionsPerBattle) << "player " << i;
        EXPECT_EQ(outcomes[i].lastRoomSize, GameServer::kRankedRoomSize) << "player " << i;
    }
    // The players never log out, and closing a UDP socket tells the server nothing, so the six
    // sessions still count as online.
    EXPECT_EQ(server.OnlineCount(), kPlayers);
    server.Stop();
}
