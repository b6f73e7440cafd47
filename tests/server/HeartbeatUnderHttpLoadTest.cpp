// The game server's heartbeats while HTTP clients load the player service that shares its store:
// every heartbeat of every player is answered within its interval. Each round every player also
// asks for the states of a few players, as the client does for its friends, which reads the
// store on the game server's thread. Short form here; QUIZ_ATTACK_FULL=1 (bench/attack) runs
// 2,000 players against 50 HTTP clients over 20,000 stored players.
// GCC 12 sees an out-of-bounds copy in a vector insert of GameEnvelope inlined here (a false
// positive of -Warray-bounds).
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
// The RPC headers come first: zlib (through httplib) declares a global Byte.
#include "server/GameTestPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "server/PlayerService.h"
#include "server/PlayerServiceFixture.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;

bool FullRun() {
    const char* v = std::getenv("QUIZ_ATTACK_FULL");
    return v && *v && *v != '0';
}

TEST(HeartbeatUnderHttpLoad, EveryHeartbeatIsAnsweredWhileHttpClientsLoadTheService) {
    const int players = FullRun() ? 2000 : 400, stored = FullRun() ? 20000 : 10000,
              httpClients = FullRun() ? 50 : 20, rounds = FullRun() ? 5 : 2;
    const std::string salt = "h3artB1";
    PlayerService service;
    PlayerServiceOptions o;
    o.salt = salt;
    o.assetsDir = QUIZ_ASSETS_DIR;
    ASSERT_FALSE(service.Start(o).has_value());
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(service.store().InTransaction([&] {
        for (int i = 0; i < stored; ++i) {
            StoredPlayer p;
            p.deviceid = "hb-" + std::to_string(i);
            p.life = 5;
            p.scores = (i * 37) % 5000;
            auto made = service.store().CreatePlayer(p, 0);
            if (!made) return false;
            ids.push_back(made->id);
        }
        return true;
    }));
    const auto robots = service.store().Robots();
    StoreDirectory directory(service.store());
    GameServer game;
    GameServerOptions g;
    g.assetsDir = QUIZ_ASSETS_DIR;
    g.pace = GamePace::Normal();
    g.directory = &directory;
    ASSERT_FALSE(game.Start(g));

    std::vector<int> fds;
    for (int i = 0; i < players; ++i) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        fds.push_back(fd);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(game.port()));
    auto send = [&](int i, const std::vector<std::uint8_t>& d) {
        ::sendto(fds[static_cast<std::size_t>(i)], d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    };
    // Logins in small groups, as players arrive.
    for (int i = 0; i < players; ++i) {
        send(i, GameRequest("playerServer.login", {ids[static_cast<std::size_t>(i)]}, 4, 1));
        if (i % 100 == 99) {
            ASSERT_TRUE(WaitFor([&] { return game.OnlineCount() == i + 1; })) << i;
        }
    }
    ASSERT_TRUE(WaitFor([&] { return game.OnlineCount() == players; }));

    std::atomic<bool> stop{false};
    std::atomic<long> httpServed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < httpClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client h("127.0.0.1", service.port());
            std::mt19937 rng(static_cast<unsigned>(c));
            for (int k = 0; !stop; ++k) {
                const auto id = std::to_string(ids[rng() % ids.size()]);
                const std::string body = "{\"playerId\":" + id + ",\"life\":-1}";
                auto r = k % 4 == 3
                             ? h.Post("/player/update",
                                      SignedHeaders(salt, body, std::to_string(c) + "." + std::to_string(k)),
                                      body, "application/json")
                             : h.Get(k % 4 == 2 ? "/player/rank/scores/" + id : "/player/get/" + id);
                if (r && r->status == 200) ++httpServed;
            }
        });

    // Every player heartbeats once per interval at a phase of its own, as a fleet of clients does,
    // and asks for three players' states with each heartbeat; a heartbeat fails when its answer
    // is not back within the interval.
    const auto interval = std::chrono::milliseconds(2000);
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    std::vector<std::uint8_t> buf(65536);
    struct Beat {
        int round = -1;  // the last heartbeat sent
        Clock::time_point sentAt{};
        bool answered = true;
    };
    std::vector<Beat> beats(static_cast<std::size_t>(players));
    int failed = 0, sent = 0;
    const auto start = Clock::now();
    const auto end = start + interval * rounds;
    auto phase = [&](int i) { return start + interval * i / players; };
    while (Clock::now() < end + interval) {
        const auto now = Clock::now();
        for (int i = 0; i < players; ++i) {
            Beat& b = beats[static_cast<std::size_t>(i)];
            if (!b.answered && now - b.sentAt > interval) {
                ++failed;
                b.answered = true;  // counted once
            }
            const int due = static_cast<int>((now - phase(i)) / interval);
            if (now < phase(i) || due <= b.round || due >= rounds) continue;
            if (!b.answered) ++failed;
            const auto uid = ids[static_cast<std::size_t>(i)];
            send(i, GameRequest("playerServer.queryPlayerStatus",
                                {uid, ToRpcValue(std::vector<std::int32_t>{
                                          robots[0].id, robots[1].id,
                                          ids[(static_cast<std::size_t>(i) + 7) % ids.size()]})},
                                1, 1000 + due));
            send(i, GameRequest("playerServer.heartbeat", {uid}, 1, 100 + due));
            b = Beat{due, now, false};
            ++sent;
        }
        if (::poll(polls.data(), polls.size(), 5) <= 0) continue;
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if (!(polls[i].revents & POLLIN)) continue;
            ssize_t n;
            while ((n = ::recv(fds[i], buf.data(), buf.size(), 0)) >= 4) {
                auto frame = RpcBody::FromBuffer(buf.data() + 4, static_cast<std::size_t>(n) - 4);
                Beat& b = beats[i];
                if (frame && frame->head.type == 2 && frame->head.seqid == 100 + b.round) b.answered = true;
            }
        }
    }
    for (const Beat& b : beats) failed += !b.answered;
    EXPECT_EQ(sent, players * rounds);
    stop = true;
    for (auto& t : clients) t.join();
    for (int fd : fds) ::close(fd);
    game.Stop();
    EXPECT_EQ(failed, 0) << "of " << sent << " heartbeats";
    EXPECT_GT(httpServed.load(), 0);
    std::printf("heartbeats: %d failed of %d; %ld HTTP answers beside them\n", failed, players * rounds,
                httpServed.load());
}

}  // namespace
