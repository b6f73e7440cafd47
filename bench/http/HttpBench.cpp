// Request signing and answer decoding costs, next to the MD5 anchor measured in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/http/HTTP.h"
#include "net/http/PlayerServiceRecords.h"

namespace {

constexpr std::size_t kTextSize = 200;

// The same 64 texts the anchor digests, used in turn.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 64; ++i) {
            std::string t =
                "uid=" + std::to_string(100000 + i) + "&ts=1700000000" + std::to_string(i) + "&body=";
            while (t.size() < kTextSize) t += static_cast<char>('a' + (t.size() * 7 + i) % 26);
            v.push_back(t.substr(0, kTextSize));
        }
        return v;
    }();
    return texts;
}

// The anchor's md5_evp_reused_hex: algorithm fetched once, context reused, upper-case hex.
void Anchor_Md5EvpReusedHex(benchmark::State& state) {
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!md || !ctx) std::abort();
    static const char kHex[] = "0123456789ABCDEF";
    const auto& texts = Texts();
    std::size_t k = 0;
    for (auto _ : state) {
        const std::string& t = texts[k++ & 63];
        unsigned char d[16];
        unsigned int len = 0;
        EVP_DigestInit_ex(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, t.data(), t.size());
        EVP_DigestFinal_ex(ctx, d, &len);
        char hex[33];
        for (int i = 0; i < 16; ++i) {
            hex[2 * i] = kHex[d[i] >> 4];
            hex[2 * i + 1] = kHex[d[i] & 15];
        }
        hex[32] = 0;
        benchmark::DoNotOptimize(hex);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
}
BENCHMARK(Anchor_Md5EvpReusedHex);

// The "signature" of a 200-byte body: MD5 of the salt followed by the body, as 32 hex digits.
void Md5_Sign200(benchmark::State& state) {
    const auto& texts = Texts();
    std::size_t k = 0;
    for (auto _ : state) {
        char signature[33];
        HTTP::SignatureOf("s4LtX9q", texts[k++ & 63], signature);
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(Md5_Sign200);

// The same handed out as a header text (one allocation more), as HTTP::Sign does.
void Md5_Sign200_String(benchmark::State& state) {
    const auto& texts = Texts();
    std::size_t k = 0;
    for (auto _ : state) {
        std::string s = HTTP::SignatureOf("s4LtX9q", texts[k++ & 63]);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(Md5_Sign200_String);

// A ranking answer of 200 players decoded into RankReceive.
void Decode_RankReceive200(benchmark::State& state) {
    RankReceive r;
    r.code = 0;
    r.msg = "ok";
    r.data.emplace();
    r.data->scoreOrder = 17;
    for (int i = 0; i < 200; ++i) {
        RankReceiveData d;
        d.coins = 1000 + i * 13;
        d.fight_count = 50 + i;
        d.icon = "https://graph.example.com/" + std::to_string(100000 + i) + "/picture";
        d.id = 5000 + i;
        d.life = i % 6;
        d.name = "Player " + std::to_string(i);
        d.scores = 100000 - i * 97;
        d.vectory_count = 25 + i % 40;
        d.deviceid = "device-" + std::to_string(900000 + i);
        d.status = i % 3;
        r.data->scoreRank.push_back(d);
    }
    const std::string text = ToJson(r);
    for (auto _ : state) {
        RankReceive out;
        if (!FromJson(text, out)) std::abort();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Decode_RankReceive200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
