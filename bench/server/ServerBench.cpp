// Game-server benchmarks, each beside its reference in the same run:
// - a burst of logins, every one from its own address, sent at once: how many the server takes
//   (reference: how many were sent) and how many the kernel dropped (/proc/net/udp, drops);
// - picking a battle's questions from a pool of 100 and of 100,000 (the reference is the small
//   pool), with the copy-and-shuffle of the whole pool measured the same way as a baseline.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/DebugLog.h"
#include "rpc/RpcRequest.h"
#include "rpc/StringHashCode.h"
#include "server/game/GameServer.h"
#include "server/game/GameTables.h"

namespace {

// The kernel's drop counter of the UDP socket bound to 127.0.0.1:port (0 when not found).
long UdpDrops(int port) {
    std::ifstream in("/proc/net/udp");
    std::string line;
    std::getline(in, line);  // header
    char want[16];
    std::snprintf(want, sizeof want, "0100007F:%04X", port);
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string slot, local, remote, field;
        f >> slot >> local >> remote;
        if (local != want) continue;
        // st tx:rx tr:tm retrnsmt uid timeout inode ref pointer drops
        std::vector<std::string> rest;
        while (f >> field) rest.push_back(field);
        return rest.empty() ? 0 : std::stol(rest.back());
    }
    return 0;
}

std::vector<std::uint8_t> LoginDatagram(std::int32_t uid) {
    RpcRequest r;
    r.reqArgs = {uid};
    r.seqId = 1;
    r.serviceMethodName = StringHashCode("playerServer.login");
    r.requestType = 4;
    r.Encode();
    std::vector<std::uint8_t> frame = r.body->ToBinary();
    const auto n = static_cast<std::uint32_t>(frame.size());
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

void Server_BurstOfLogins(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < static_cast<rlim_t>(players) + 64) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, static_cast<rlim_t>(players) + 64);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<int> sockets;
    for (int i = 0; i < players; ++i) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) break;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        sockets.push_back(fd);
    }
    if (static_cast<int>(sockets.size()) < players) {
        for (int fd : sockets) ::close(fd);
        state.SkipWithError("not enough sockets");
        return;
    }
    std::vector<std::vector<std::uint8_t>> datagrams;
    for (int i = 0; i < players; ++i) datagrams.push_back(LoginDatagram(100000 + i));
    double accepted = 0, dropped = 0, seconds = 0;
    for (auto _ : state) {
        GameServer server;
        GameServerOptions opt;
        opt.assetsDir = QUIZ_ASSETS_DIR;
        opt.pace = GamePace::Fast();
        // Bound and not yet running: the whole burst waits in the socket, as it does when every
        // client reconnects to a server that is still starting.
        if (server.Bind(opt)) {
            state.SkipWithError("game server did not bind");
            break;
        }
        const long dropsBefore = UdpDrops(server.port());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(server.port()));
        for (int i = 0; i < players; ++i)
            ::sendto(sockets[static_cast<std::size_t>(i)], datagrams[static_cast<std::size_t>(i)].data(),
                     datagrams[static_cast<std::size_t>(i)].size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
        const auto t0 = std::chrono::steady_clock::now();
        server.Run();
        // Done when everyone is in, or when the count has stood still for a second.
        int last = -1;
        auto still = std::chrono::steady_clock::now();
        for (;;) {
            const int online = server.OnlineCount();
            const auto now = std::chrono::steady_clock::now();
            if (online >= players) break;
            if (online != last) {
                last = online;
                still = now;
            } else if (now - still > std::chrono::seconds(1)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        accepted = server.OnlineCount();
        dropped = static_cast<double>(UdpDrops(server.port()) - dropsBefore);
        server.Stop();
    }
    for (int fd : sockets) ::close(fd);
    state.counters["sent"] = players;
    state.counters["accepted"] = accepted;
    state.counters["kernel_drops"] = dropped;
    state.counters["accepted_ratio"] = accepted / players;
    state.counters["seconds_to_all"] = seconds;
}

GameTables Pool(std::size_t n) {
    GameTables t;
    for (std::size_t i = 0; i < n; ++i) t.questions.push_back({static_cast<std::int32_t>(i + 1), 10});
    return t;
}

void Battle_PickQuestions(benchmark::State& state) {
    const GameTables t = Pool(static_cast<std::size_t>(state.range(0)));
    std::mt19937 rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(t.Pick(GameServer::kQuestionsPerBattle, rng));
}

// What a battle start did before: copy the whole pool, shuffle it, keep the first ten.
void Battle_CopyAndShufflePool(benchmark::State& state) {
    const GameTables t = Pool(static_cast<std::size_t>(state.range(0)));
    std::mt19937 rng(1);
    for (auto _ : state) {
        std::vector<GameQuestion> pool = t.questions;
        std::shuffle(pool.begin(), pool.end(), rng);
        std::vector<GameQuestion> ten(pool.begin(), pool.begin() + GameServer::kQuestionsPerBattle);
        benchmark::DoNotOptimize(ten);
    }
}

}  // namespace

BENCHMARK(Server_BurstOfLogins)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Battle_PickQuestions)->Arg(100)->Arg(100000);
BENCHMARK(Battle_CopyAndShufflePool)->Arg(100)->Arg(100000);

int main(int argc, char** argv) {
    DebugLog::SetLevel(LogLevel::Off);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
