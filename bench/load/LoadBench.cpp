// Load on a deployment: player-service instances that share one PostgreSQL database, and the
// database store's ranking places at 100,000 players. bench/instances starts the database and the
// instances and runs this program once per instance count; alone it has nothing to load.
//   QUIZ_PG_URL        the database (both cases)
//   QUIZ_LOAD_PORTS    the instances' HTTP ports, comma-separated (Load_Instances)
//   QUIZ_LOAD_SALT     their signing salt; QUIZ_LOAD_CLIENTS (64), QUIZ_LOAD_SECONDS (5),
//   QUIZ_LOAD_PLAYERS  (2000) players the requests are about
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/PgStore.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Env(const char* name, const std::string& fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string Md5Upper(const std::string& t) {
    unsigned char d[16];
    unsigned int n = 0;
    EVP_Digest(t.data(), t.size(), d, &n, EVP_md5(), nullptr);
    char buf[33];
    for (int i = 0; i < 16; ++i) std::snprintf(buf + 2 * i, 3, "%02X", d[i]);
    return buf;
}

httplib::Headers Signed(const std::string& salt, const std::string& body, const std::string& ts) {
    return {{"signature", Md5Upper(salt + body)}, {"ts", ts}, {"token", Md5Upper(salt + ts)}};
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// Clients spread over the instances (client c talks to instance c % N on a kept-alive
// connection), each sending the mix a playing client sends: player records, ranking places and
// one signed change in four. Requests/s over the run and the 99th percentile of one answer.
void Load_Instances(benchmark::State& state) {
    std::vector<int> ports;
    std::stringstream ss(Env("QUIZ_LOAD_PORTS"));
    for (std::string p; std::getline(ss, p, ',');) ports.push_back(std::stoi(p));
    if (ports.empty()) {
        state.SkipWithError("QUIZ_LOAD_PORTS names no instance (run bench/instances)");
        return;
    }
    const std::string salt = Env("QUIZ_LOAD_SALT", "b3nchS4");
    const int clients = std::stoi(Env("QUIZ_LOAD_CLIENTS", "64"));
    const int seconds = std::stoi(Env("QUIZ_LOAD_SECONDS", "5"));
    const int players = std::stoi(Env("QUIZ_LOAD_PLAYERS", "2000"));
    const std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());

    // The players, logged in through the instances in turn (not timed).
    std::vector<std::string> ids(static_cast<std::size_t>(players));
    {
        std::atomic<int> next{0}, failed{0};
        std::vector<std::thread> t;
        for (int c = 0; c < 16; ++c)
            t.emplace_back([&, c] {
                httplib::Client h("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
                for (int i; (i = next++) < players;) {
                    const std::string body =
                        R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"load-)" + std::to_string(i) + "\"}";
                    auto r = h.Post("/player/login", Signed(salt, body, run + ".l" + std::to_string(i)), body,
                                    "application/json");
                    auto j = r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
                    if (!r || r->status != 200 || !j.is_object() || !j["data"].contains("id")) {
                        ++failed;
                        continue;
                    }
                    ids[static_cast<std::size_t>(i)] = std::to_string(j["data"]["id"].get<int>());
                }
            });
        for (auto& th : t) th.join();
        if (failed) {
            state.SkipWithError("logins failed");
            return;
        }
    }

    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<long> served{0}, failed{0};
        std::vector<std::vector<double>> lat(static_cast<std::size_t>(clients)), postLat(lat.size());
        std::vector<std::thread> t;
        const auto start = Clock::now();
        for (int c = 0; c < clients; ++c)
            t.emplace_back([&, c] {
                httplib::Client h("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
                h.set_tcp_nodelay(true);
                h.set_keep_alive(true);
                std::mt19937 rng(static_cast<unsigned>(c));
                auto& mine = lat[static_cast<std::size_t>(c)];
                for (long k = 0; !stop; ++k) {
                    const std::string& id = ids[rng() % ids.size()];
                    const auto t0 = Clock::now();
                    const std::string body = "{\"playerId\":" + id + ",\"life\":-1}";
                    httplib::Result r =
                        k % 4 == 3
                            ? h.Post("/player/update",
                                     Signed(salt, body, run + "." + std::to_string(c) + "." + std::to_string(k)),
                                     body, "application/json")
                            : h.Get(k % 4 == 2 ? "/player/rank/scores/" + id : "/player/get/" + id);
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    mine.push_back(ms);
                    if (k % 4 == 3) postLat[static_cast<std::size_t>(c)].push_back(ms);
                    if (r && r->status == 200)
                        ++served;
                    else
                        ++failed;
                }
            });
        std::this_thread::sleep_for(std::chrono::seconds(seconds));  // the run's length, not a wait for a condition
        stop = true;
        for (auto& th : t) th.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
        state.counters["instances"] = static_cast<double>(ports.size());
        state.counters["requests_per_s"] = static_cast<double>(served) / elapsed;
        state.counters["p50_ms"] = Percentile(all, 0.50);
        state.counters["p99_ms"] = Percentile(all, 0.99);
        state.counters["failed"] = static_cast<double>(failed);
        std::vector<double> posts;
        for (auto& v : postLat) posts.insert(posts.end(), v.begin(), v.end());
        state.counters["post_p50_ms"] = Percentile(posts, 0.50);
    }
}
BENCHMARK(Load_Instances)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// ---------------------------------------------------------------- ranking places

// A schema of its own on the database, filled with `players` players by one statement.
struct RankSchema {
    PGconn* admin = nullptr;
    std::string name;
    PgStore store;
    std::vector<std::int32_t> ids;
    RankSchema(const std::string& url, const std::string& schema, int players) : name(schema) {
        admin = PQconnectdb(url.c_str());
        PQsetNoticeProcessor(admin, [](void*, const char*) {}, nullptr);
        Run("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name);
        const std::string sep = url.find('?') == std::string::npos ? "?" : "&";
        if (auto err = store.Open(url + sep + "options=-csearch_path%3D" + name)) {
            std::fprintf(stderr, "%s\n", err->c_str());
            std::abort();
        }
        Run("SET search_path TO " + name +
            "; INSERT INTO players(deviceid, scores, coins) SELECT 'r' || g, (g::bigint * 7919) % 50000, (g::bigint * 104729) % 900000"
            " FROM generate_series(1, " + std::to_string(players) + ") g");
        // Index-only counts want the visibility map a vacuum makes (autovacuum would, later).
        Run("VACUUM ANALYZE " + name + ".players");
        std::mt19937 rng(3);
        for (int i = 0; i < 1000; ++i) ids.push_back(21 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(players)));
    }
    ~RankSchema() {
        store.Close();
        Run("DROP SCHEMA IF EXISTS " + name + " CASCADE");
        PQfinish(admin);
    }
    void Run(const std::string& sql) {
        PGresult* r = PQexec(admin, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), PQerrorMessage(admin));
            std::abort();
        }
        PQclear(r);
    }
};

// A player's score place among 100,000 players against among 1,000, as the player record asks
// for it (two range counts on the scores index), trials interleaved.
void Store_PgRank100kVs1k(benchmark::State& state) {
    const std::string url = Env("QUIZ_PG_URL");
    if (url.empty()) {
        state.SkipWithError("QUIZ_PG_URL names no database (run bench/instances)");
        return;
    }
    RankSchema small(url, "bench_rank_1k", 1000), large(url, "bench_rank_100k", 100000);
    auto per = [](RankSchema& s) {
        const auto t0 = Clock::now();
        for (auto id : s.ids)
            if (s.store.ScoresRank(id) <= 0) std::abort();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / static_cast<double>(s.ids.size());
    };
    std::vector<double> smallT, largeT;
    for (auto _ : state) {
        smallT.push_back(per(small));
        largeT.push_back(per(large));
    }
    std::sort(smallT.begin(), smallT.end());
    std::sort(largeT.begin(), largeT.end());
    state.counters["rank_1k_ms"] = smallT[smallT.size() / 2];
    state.counters["rank_100k_ms"] = largeT[largeT.size() / 2];
    state.counters["100k_over_1k"] = largeT[largeT.size() / 2] / smallT[smallT.size() / 2];
}
BENCHMARK(Store_PgRank100kVs1k)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
