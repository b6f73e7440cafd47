// The game server under input no client sends: floods of status queries, datagrams packed with
// envelopes, a second login for a live session. Each case checks what an attacker gets out of
// the server (work, bytes, log lines) against what the request cost them.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "GameTestPeers.h"
#include "engine/DebugLog.h"
#include "rpc/RpcResult.h"
#include "server/game/GameServer.h"
#include "server/game/RefusalLog.h"

namespace {

constexpr std::int32_t kUid = 4242;
constexpr std::int32_t kOther = 7001;

// Two players and the built-in robots; counts lookups (the cost of a status query) and keeps the
// statuses the server publishes.
class CountingDirectory : public GameDirectory {
  public:
    bool Authoritative() const override { return true; }
    std::optional<GamePerson> Find(std::int32_t id) override {
        ++finds;
        for (auto& r : robots_->Robots())
            if (r.id == id) return r;
        if (id == kUid || id == kOther) return GamePerson{id, "someone", "icon1", false};
        return std::nullopt;
    }
    std::vector<GamePerson> Robots() override { return robots_->Robots(); }
    bool AddFriendship(std::int32_t, std::int32_t) override { return true; }
    void SetStatus(std::int32_t id, std::int32_t status) override {
        std::scoped_lock lock(mu);
        statuses[id] = status;
    }
    std::int32_t StatusOf(std::int32_t id) {
        std::scoped_lock lock(mu);
        return statuses.count(id) ? statuses[id] : 0;
    }
    std::atomic<long> finds{0};
    std::mutex mu;  // guards statuses
    std::map<std::int32_t, std::int32_t> statuses;

  private:
    std::unique_ptr<GameDirectory> robots_ = BuiltInDirectory();
};

class GameServerLimitsTest : public ::testing::Test {
  protected:
    void StartServer(std::chrono::milliseconds sessionIdle = std::chrono::seconds(20)) {
        GameServerOptions opt;
        opt.assetsDir = QUIZ_ASSETS_DIR;
        opt.pace = GamePace::Fast();
        opt.pace.sessionIdle = sessionIdle;
        opt.seed = 7;
        opt.directory = &directory;
        ASSERT_FALSE(server.Start(opt));
    }
    void TearDown() override { server.Stop(); }
    // Logs `uid` in from `peer` and waits until its heartbeat is answered.
    static bool LogIn(RawGamePeer& peer, std::int32_t uid) {
        peer.Call("playerServer.login", {uid});
        return HeartbeatAnswered(peer, uid);
    }
    static bool HeartbeatAnswered(RawGamePeer& peer, std::int32_t uid, int timeoutMs = 5000) {
        static std::atomic<std::int32_t> seq{1000};
        const std::int32_t s = ++seq;
        peer.Send(GameRequest("playerServer.heartbeat", {uid}, 1, s));
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            auto f = peer.ReceiveFrame(timeoutMs);
            if (!f) return false;
            if (f->head.type == 2 && f->head.seqid == s) return true;
        }
        return false;
    }
    // Captures the server's warnings while alive.
    struct Warnings {
        Warnings() {
            id = DebugLog::AddListener([this](LogLevel level, const std::string& line) {
                if (level < LogLevel::Warning || line.rfind("game server:", 0) != 0) return;
                std::scoped_lock lock(mu);
                lines.push_back(line);
            });
        }
        ~Warnings() { DebugLog::RemoveListener(id); }
        int Containing(const std::string& text) {
            std::scoped_lock lock(mu);
            int n = 0;
            for (auto& l : lines) n += l.find(text) != std::string::npos;
            return n;
        }
        int id = 0;
        std::mutex mu;  // guards lines
        std::vector<std::string> lines;
    };

    CountingDirectory directory;
    GameServer server;
};

std::vector<std::uint8_t> Concat(const std::vector<std::uint8_t>& one, int times) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), one.begin(), one.end());
    return out;
}

TEST_F(GameServerLimitsTest, DatagramOfStatusQueriesCostsBoundedWorkAndReplyBytes) {
    StartServer();
    RawGamePeer attacker(server.port());
    ASSERT_TRUE(LogIn(attacker, kOther));
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(900000 + i);  // nobody: every one is looked up
    ids[0] = directory.Robots().front().id;
    const std::vector<std::uint8_t> query =
        GameRequest("playerServer.queryPlayerStatus", {kOther, ToRpcValue(ids)});
    // As many queries as fit one datagram: 77 of 200 ids.
    const std::vector<std::uint8_t> flood = Concat(query, 77);
    ASSERT_LT(flood.size(), 65507u);
    const long findsBefore = directory.finds.load();
    attacker.Send(flood);
    // The heartbeat behind it is answered after everything the flood brought back.
    const std::int32_t seq = 555;
    attacker.Send(GameRequest("playerServer.heartbeat", {kOther}, 1, seq));
    std::size_t replyBytes = 0;
    std::size_t answered = 0;
    for (;;) {
        std::vector<std::uint8_t> d = attacker.ReceiveDatagram();
        ASSERT_FALSE(d.empty()) << "no heartbeat reply";
        auto f = RpcBody::FromBuffer(d.data() + 4, d.size() - 4);
        if (f->head.type == 2 && f->head.seqid == seq) break;
        replyBytes += d.size();
        RpcRequest r;
        r.body = f;
        r.Decode(RpcCatalog::FindByName("GameCallback.friendStatus")->params);
        answered += FromRpcValue<std::vector<RpcPlayer>>(r.reqArgs.at(0)).size();
    }
    EXPECT_LE(answered, GameServer::kMaxStatusIdsPerDatagram);
    EXPECT_GT(answered, 0u);
    EXPECT_LE(directory.finds.load() - findsBefore, static_cast<long>(GameServer::kMaxStatusIdsPerDatagram));
    // What one query is worth: its answer stays within a small factor of its own bytes.
    EXPECT_LE(replyBytes, 4 * query.size()) << "for a query of " << query.size() << " bytes";
}

TEST_F(GameServerLimitsTest, StatusQueriesBeyondTheSessionRateAreRefused) {
    StartServer();
    RawGamePeer peer(server.port());
    ASSERT_TRUE(LogIn(peer, kOther));
    const std::uint64_t before = server.Refused();
    // One query per datagram, as a client sends them, far faster than any friends list asks.
    const auto query =
        GameRequest("playerServer.queryPlayerStatus", {kOther, ToRpcValue(std::vector<std::int32_t>{kUid})});
    for (int i = 0; i < 40; ++i) peer.Send(query);
    ASSERT_TRUE(HeartbeatAnswered(peer, kOther));
    const std::uint64_t refused = server.Refused() - before;
    EXPECT_GE(refused, 40u - static_cast<std::uint64_t>(GameServer::kStatusQueryBurst) - 4u);
    EXPECT_LT(refused, 40u);  // the burst a friends list needs is answered
}

TEST_F(GameServerLimitsTest, RefusedInputIsLoggedOncePerCause) {
    StartServer();
    Warnings warnings;
    RawGamePeer hostile(server.port());
    const auto unknown = GameRequest("roomServer.noSuchMethod", {kUid});
    // One datagram packed with small refused envelopes, then a stream of them one by one.
    hostile.Send(Concat(unknown, 1985));
    for (int i = 0; i < 50; ++i) hostile.Send(unknown);
    RawGamePeer player(server.port());
    ASSERT_TRUE(LogIn(player, kUid));  // read after all of them
    EXPECT_LE(warnings.Containing("can not find service"), 1);
    EXPECT_LE(warnings.Containing("too many envelopes"), 1);
    EXPECT_GE(server.Refused(), 51u);
}

TEST_F(GameServerLimitsTest, SecondLoginFromAnotherAddressWaitsForTheSessionToEnd) {
    StartServer(std::chrono::milliseconds(1500));
    RawGamePeer owner(server.port()), intruder(server.port());
    ASSERT_TRUE(LogIn(owner, kUid));
    const std::uint64_t before = server.Refused();
    intruder.Call("playerServer.login", {kUid});
    EXPECT_FALSE(HeartbeatAnswered(intruder, kUid, 200));
    EXPECT_GT(server.Refused(), before);
    EXPECT_TRUE(HeartbeatAnswered(owner, kUid));  // the owner keeps the session
    // The owner goes quiet: once the session has ended the uid may log in from elsewhere.
    ASSERT_TRUE(WaitFor([&] { return server.OnlineCount() == 0; }));
    EXPECT_TRUE(LogIn(intruder, kUid));
}

TEST_F(GameServerLimitsTest, StoppingTheServerSetsItsPlayersOffline) {
    StartServer();
    RawGamePeer peer(server.port());
    ASSERT_TRUE(LogIn(peer, kUid));
    peer.Call("roomServer.matchingRoom", {kUid, 1});
    ASSERT_TRUE(WaitFor([&] { return directory.StatusOf(kUid) == 6 || directory.StatusOf(kUid) == 2; }));
    server.Stop();
    EXPECT_EQ(directory.StatusOf(kUid), 8);
}

TEST_F(GameServerLimitsTest, ReceiveBufferHoldsABurstOfLogins) {
    StartServer();
    // A few thousand small datagrams: the kernel doubles what it grants, so half is asked.
    EXPECT_GE(server.ReceiveBufferBytes(), GameRpcServer::kReceiveBufferBytes / 2);
}

TEST(RefusalLog, OneLinePerCausePerIntervalWithACount) {
    std::vector<std::string> lines;
    RefusalLog log(std::chrono::seconds(10), [&](const std::string& l) { lines.push_back(l); });
    const auto t0 = RefusalLog::Clock::time_point{} + std::chrono::hours(1);
    using std::chrono::seconds;
    log.Note("bad frame", "a", t0);
    for (int i = 0; i < 99; ++i) log.Note("bad frame", "b", t0 + seconds(1));
    log.Note("stray bytes", "c", t0 + seconds(2));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "game server: bad frame: a");
    EXPECT_EQ(lines[1], "game server: stray bytes: c");
    // The next interval: the count of the last one, then the new line.
    log.Note("bad frame", "d", t0 + seconds(11));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "game server: bad frame: 99 more in the last 10 s");
    EXPECT_EQ(lines[3], "game server: bad frame: d");
    // Flush sums up an interval that is over, and only once.
    log.Note("bad frame", "e", t0 + seconds(12));
    log.Flush(t0 + seconds(15));
    EXPECT_EQ(lines.size(), 4u);
    log.Flush(t0 + seconds(22));
    log.Flush(t0 + seconds(40));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "game server: bad frame: 1 more in the last 10 s");
}

TEST(GameTablesPick, DistinctQuestionsFromTheWholePool) {
    std::mt19937 rng(3);
    for (std::size_t poolSize : {10u, 11u, 20u, 1000u}) {
        GameTables t;
        for (std::size_t i = 0; i < poolSize; ++i)
            t.questions.push_back({static_cast<std::int32_t>(i + 1), 10});
        std::set<std::int32_t> seen;
        for (int round = 0; round < 200; ++round) {
            auto picked = t.Pick(10, rng);
            ASSERT_EQ(picked.size(), 10u) << poolSize;
            std::set<std::int32_t> ids;
            for (auto& q : picked) ids.insert(q.id);
            EXPECT_EQ(ids.size(), 10u) << "a question twice in a pool of " << poolSize;
            seen.insert(ids.begin(), ids.end());
        }
        if (poolSize <= 20) {
            EXPECT_EQ(seen.size(), poolSize) << "some questions never come up";
        }
        EXPECT_LE(*seen.rbegin(), static_cast<std::int32_t>(poolSize));
    }
}

}  // namespace
