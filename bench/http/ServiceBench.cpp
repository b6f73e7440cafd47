// The reference player service at wire speed: each figure is printed beside its reference
// measured in the same run, trials interleaved so a slow spell of the machine hits both alike.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/PlayerService.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds per call of `fn`, over `n` calls.
double PerCall(int n, const std::function<void()>& fn) {
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) fn();
    return std::chrono::duration<double>(Clock::now() - t0).count() / n;
}

// A service on a loopback port with the game's own tables and `accounts` stored players.
struct Service {
    PlayerService svc;
    std::vector<std::int32_t> ids;
    explicit Service(int accounts) {
        PlayerServiceOptions o;
        o.salt = "b3nchS4";
        o.assetsDir = QUIZ_ASSETS_DIR;
        if (svc.Start(o)) std::abort();
        std::mt19937 rng(7);
        svc.store().InTransaction([&] {
            for (int i = 0; i < accounts; ++i) {
                StoredPlayer p;
                p.deviceid = "bench-" + std::to_string(i);
                p.name = "P" + std::to_string(i);
                p.icon = "icon1";
                p.scores = static_cast<std::int32_t>(rng() % 5000);
                p.coins = static_cast<std::int32_t>(rng() % 100000);
                p.life = 5;
                auto made = svc.store().CreatePlayer(p, 0);
                if (!made) return false;
                ids.push_back(made->id);
            }
            return true;
        });
        if (static_cast<int>(ids.size()) != accounts) std::abort();
    }
};

httplib::Result GetOnce(int port, const std::string& path, bool close) {
    httplib::Client c("127.0.0.1", port);
    c.set_tcp_nodelay(true);
    c.set_keep_alive(!close);
    return c.Get(path);
}

// A request on a kept-alive connection against the same request on a fresh connection that the
// server closes after answering.
void Service_KeepAliveVsClose(benchmark::State& state) {
    Service s(0);
    httplib::Client kept("127.0.0.1", s.svc.port());
    kept.set_tcp_nodelay(true);
    kept.set_keep_alive(true);
    std::vector<double> keptT, closeT;
    for (auto _ : state) {
        keptT.push_back(PerCall(30, [&] {
            if (!kept.Get("/nope")) std::abort();
        }));
        closeT.push_back(PerCall(30, [&] {
            if (!GetOnce(s.svc.port(), "/nope", true)) std::abort();
        }));
    }
    state.counters["keepalive_ms"] = Median(keptT) * 1e3;
    state.counters["close_ms"] = Median(closeT) * 1e3;
    state.counters["keepalive_over_close"] = Median(keptT) / Median(closeT);
}
BENCHMARK(Service_KeepAliveVsClose)->Iterations(5)->Unit(benchmark::kMillisecond);

// The version record against the 404 route, each on its own connection.
void Service_VersionVs404(benchmark::State& state) {
    Service s(0);
    std::vector<double> versionT, missT;
    for (auto _ : state) {
        versionT.push_back(PerCall(100, [&] {
            auto r = GetOnce(s.svc.port(), "/res/version", true);
            if (!r || r->status != 200) std::abort();
        }));
        missT.push_back(PerCall(100, [&] {
            auto r = GetOnce(s.svc.port(), "/nope", true);
            if (!r || r->status != 404) std::abort();
        }));
    }
    state.counters["version_ms"] = Median(versionT) * 1e3;
    state.counters["route404_ms"] = Median(missT) * 1e3;
    state.counters["version_over_404"] = Median(versionT) / Median(missT);
}
BENCHMARK(Service_VersionVs404)->Iterations(7)->Unit(benchmark::kMillisecond);

// The player record with its ranking places at 100,000 accounts against 1,000 accounts, as the
// endpoint computes it (no network), and over HTTP on fresh connections. Both ask for the same
// number of players (1,000, each asked once before), so the figures differ by the store's size
// only, not by first visits that store a best place.
void Service_PlayerGet100kVs1k(benchmark::State& state) {
    Service small(1000), large(100000);
    for (Service* s : {&small, &large}) {
        s->ids.resize(1000);
        for (auto id : s->ids) s->svc.endpoints()->GetPlayer(std::to_string(id));
    }
    std::mt19937 rng(11);
    auto call = [&](Service& s) {
        auto id = std::to_string(s.ids[rng() % s.ids.size()]);
        auto a = s.svc.endpoints()->GetPlayer(id);
        if (a.status != 200) std::abort();
    };
    auto http = [&](Service& s) {
        auto id = std::to_string(s.ids[rng() % s.ids.size()]);
        auto r = GetOnce(s.svc.port(), "/player/get/" + id, true);
        if (!r || r->status != 200) std::abort();
    };
    std::vector<double> smallR, largeR, smallH, largeH;
    for (auto _ : state) {
        smallR.push_back(1 / PerCall(200, [&] { call(small); }));
        largeR.push_back(1 / PerCall(200, [&] { call(large); }));
        smallH.push_back(1 / PerCall(200, [&] { http(small); }));
        largeH.push_back(1 / PerCall(200, [&] { http(large); }));
    }
    state.counters["get_1k_per_s"] = Median(smallR);
    state.counters["get_100k_per_s"] = Median(largeR);
    state.counters["get_100k_over_1k"] = Median(largeR) / Median(smallR);
    state.counters["http_get_1k_per_s"] = Median(smallH);
    state.counters["http_get_100k_per_s"] = Median(largeH);
    state.counters["http_get_100k_over_1k"] = Median(largeH) / Median(smallH);
}
BENCHMARK(Service_PlayerGet100kVs1k)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What the game server's io thread asks of the store (a login's lookup and an online state),
// timed call by call while 50 HTTP clients load the service over 20,000 stored players, against
// the same calls with the service idle. A heartbeat fails when its thread stalls for seconds, so
// the figures are the worst and the 99th-percentile call.
void Service_GameStoreCallsUnderHttpLoad(benchmark::State& state) {
    Service s(20000);
    const std::string salt = "b3nchS4";
    auto md5 = [](const std::string& t) {
        unsigned char d[16];
        unsigned int n = 0;
        EVP_Digest(t.data(), t.size(), d, &n, EVP_md5(), nullptr);
        char buf[33];
        for (int i = 0; i < 16; ++i) std::snprintf(buf + 2 * i, 3, "%02X", d[i]);
        return std::string(buf, 32);
    };
    auto gameCalls = [&](int calls) {
        std::vector<double> ms;
        std::mt19937 rng(3);
        for (int i = 0; i < calls; ++i) {
            const auto id = s.ids[rng() % s.ids.size()];
            auto t0 = Clock::now();
            if (!s.svc.store().GetPlayer(id)) std::abort();
            s.svc.store().SetStatus(id, i % 2 ? 4 : 8);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        return std::pair{ms[ms.size() * 99 / 100], ms.back()};
    };
    std::vector<double> idleP99, idleMax, loadP99, loadMax, rates;
    for (auto _ : state) {
        auto idle = gameCalls(2000);
        idleP99.push_back(idle.first);
        idleMax.push_back(idle.second);
        std::atomic<bool> stop{false};
        std::atomic<long> served{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 50; ++c)
            clients.emplace_back([&, c] {
                httplib::Client h("127.0.0.1", s.svc.port());
                h.set_tcp_nodelay(true);
                std::mt19937 rng(static_cast<unsigned>(c));
                for (int k = 0; !stop; ++k) {
                    const auto id = std::to_string(s.ids[rng() % s.ids.size()]);
                    if (k % 4 == 3) {
                        const std::string body = "{\"playerId\":" + id + ",\"life\":-1}";
                        const std::string ts = std::to_string(c) + "." + std::to_string(k);
                        h.Post("/player/update",
                               {{"signature", md5(salt + body)}, {"ts", ts}, {"token", md5(salt + ts)}}, body,
                               "application/json");
                    } else {
                        h.Get("/player/get/" + id);
                    }
                    ++served;
                }
            });
        auto t0 = Clock::now();
        auto load = gameCalls(2000);
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        stop = true;
        for (auto& t : clients) t.join();
        loadP99.push_back(load.first);
        loadMax.push_back(load.second);
        rates.push_back(static_cast<double>(served.load()) / std::max(secs, 1e-3));
    }
    state.counters["idle_p99_ms"] = Median(idleP99);
    state.counters["load_p99_ms"] = Median(loadP99);
    state.counters["idle_max_ms"] = Median(idleMax);
    state.counters["load_max_ms"] = Median(loadMax);
    state.counters["load_over_idle_p99"] = Median(loadP99) / std::max(Median(idleP99), 1e-6);
    state.counters["http_req_per_s"] = Median(rates);
}
BENCHMARK(Service_GameStoreCallsUnderHttpLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A sparse client's requests (a fresh connection each) while 64 connections are held idle by
// clients that connect again as soon as the server lets one go, against the same client with no
// idle connections.
void Service_SparseClientBesideIdleConnections(benchmark::State& state) {
    Service s(0);
    auto sparse = [&](int n) {
        int served = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            httplib::Client c("127.0.0.1", s.svc.port());
            c.set_connection_timeout(2, 0);
            c.set_read_timeout(2, 0);
            c.set_keep_alive(false);
            served += c.Get("/nope") ? 1 : 0;
        }
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        return std::pair{served / secs, served};
    };
    std::vector<double> alone, beside;
    int failedBeside = 0;
    for (auto _ : state) {
        alone.push_back(sparse(40).first);
        std::atomic<bool> stop{false};
        std::vector<std::thread> holders;
        for (int h = 0; h < 64; ++h)
            holders.emplace_back([&] {
                while (!stop) {
                    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_port = htons(static_cast<std::uint16_t>(s.svc.port()));
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                        pollfd p{fd, POLLIN, 0};
                        while (!stop && ::poll(&p, 1, 50) == 0) {
                        }
                    }
                    ::close(fd);
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the holders connect
        auto r = sparse(40);
        beside.push_back(r.first);
        failedBeside += 40 - r.second;
        stop = true;
        for (auto& t : holders) t.join();
    }
    state.counters["alone_req_per_s"] = Median(alone);
    state.counters["beside_idle_req_per_s"] = Median(beside);
    state.counters["beside_over_alone"] = Median(beside) / Median(alone);
    state.counters["failed_beside_idle"] = failedBeside;
}
BENCHMARK(Service_SparseClientBesideIdleConnections)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
