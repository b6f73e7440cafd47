// Two player-service instances on one database server, as behind a load balancer: whichever one
// a request reaches, the answer is the same. A signed request replayed to the other instance is
// refused, a strict session made at one works at the other and ends at the next login at either,
// and purchases through both at once never spend the same gold twice.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/hmac.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/PlayerServiceFixture.h"
#include "support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Returns the HMAC-SHA256 of the text as lowercase hex: the 32 digest bytes become 64 characters.
// Post puts the result in the session header.
std::string HmacHex(const std::string& key, const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), d, &n);
    std::string out;
    // Two hex digits plus the terminating zero that snprintf writes.
    char buf[3];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", d[i]);
        out += buf;
    }
    return out;
}

class ServiceInstances : public ::testing::Test {
  protected:
    static constexpr const char* kSalt = "1nst4nc";

    void SetUp() override {
        // Without a database URL the test is skipped, unless a failure is already recorded, in
        // which case it must fail and not pass for a skip.
        if (!db.url()) {
            if (HasFailure()) FAIL() << db.why();
            GTEST_SKIP() << db.why();
        }
        // The schema name keeps this folder apart from those of other tests. Removing it first
        // clears anything an aborted run left behind.
        dir = fs::temp_directory_path() / ("instances-" + db.schema());
        fs::remove_all(dir);
        WriteTestTables(dir);
    }
    void TearDown() override {
        // The services stop before their assets folder is deleted, so none is still running on
        // files that disappear.
        for (auto& s : services) s->Stop();
        services.clear();
        fs::remove_all(dir);
    }
    // Starts `n` instances on the test's database; the first one is where a game server would run.
    void Start(int n, bool strict) {
        for (int i = 0; i < n; ++i) {
            auto s = std::make_unique<PlayerService>(*db.url());
            PlayerServiceOptions o;
            o.salt = kSalt;
            o.assetsDir = dir.string();
            o.dbFile = *db.url();
            // Only instance 0 owns the online states; any further one runs beside it without that
            // role.
            o.ownsOnlineStates = i == 0;
            o.strictAuth = strict;
            // The path is the same for each instance, because a session made at one has to be
            // accepted by the other.
            o.sessionSecretFile = (dir / "session-secret").string();
            ASSERT_FALSE(s->Start(o).has_value());
            services.push_back(std::move(s));
        }
    }
    // The caller picks the time stamp, so a test can send a fresh request or repeat an earlier one
    // exactly. The result is null when no answer arrives.
    httplib::Result Post(int instance, const std::string& path, const std::string& body, const std::string& ts,
                         const std::string& sessionKey = "", int sessionId = 0) {
        auto h = SignedHeaders(kSalt, body, ts);
        // The session header is the id, a dot and an HMAC over time stamp, newline and body. With
        // id 7 and ts "6.1" it is "7." followed by the digest of "6.1\n{...}". An empty key sends
        // no such header.
        if (!sessionKey.empty())
            h.emplace("session", std::to_string(sessionId) + "." + HmacHex(sessionKey, ts + "\n" + body));
        httplib::Client c("127.0.0.1", services[static_cast<std::size_t>(instance)]->port());
        return c.Post(path, h, body, "application/json; charset=utf-8");
    }
    Json Login(int instance, const std::string& device) {
        const std::string body = R"({"fbId":"","fbName":"","fbIcon":"","deviceId":")" + device + "\"}";
        // A new step for each login keeps a second login of the same device from being an exact
        // repeat of the first.
        auto r = Post(instance, "/player/login", body, "5." + std::to_string(step++));
        EXPECT_TRUE(r && r->status == 200);
        return r ? Json::parse(r->body, nullptr, false) : Json();
    }
    int Coins(int instance, int id) {
        httplib::Client c("127.0.0.1", services[static_cast<std::size_t>(instance)]->port());
        auto r = c.Get("/player/get/" + std::to_string(id));
        // No answer gives -1, which cannot be mistaken for one of the balances the tests expect.
        return r ? Json::parse(r->body, nullptr, false)["data"]["coins"].get<int>() : -1;
    }

    TestDatabase db;
    fs::path dir;
    std::vector<std::unique_ptr<PlayerService>> services;
    std::atomic<int> step{0};
};

TEST_F(ServiceInstances, AReplayToTheOtherInstanceIsRefusedAndBothAnswerAlike) {
    Start(2, false);
    const int id = Login(0, "both")["data"]["id"];
    EXPECT_EQ(Login(1, "both")["data"]["id"], id) << "the same guest whichever instance it reaches";
    const std::string body = "{\"playerId\":" + std::to_string(id) + ",\"propId\":2}";
    auto first = Post(0, "/player/prop/update", body, "8.1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    // The other instance comes first: it never saw the request itself, so it can refuse it only
    // through what the two share.
    for (int instance : {1, 0}) {
        auto again = Post(instance, "/player/prop/update", body, "8.1");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 403) << "replayed to instance " << instance;
    }
    // One purchase of 150 from the starting 500 leaves 350, so the two repeats took nothing.
    EXPECT_EQ(Coins(0, id), 350);
    EXPECT_EQ(Coins(1, id), 350);
}

TEST_F(ServiceInstances, AStrictSessionWorksAtEveryInstanceAndEndsAtTheNextLoginAtAny) {
    Start(2, true);
    Json first = Login(0, "strict");
    const std::string key = first["sessionKey"];
    const int id = first["data"]["id"];
    // Buys one item with the given key and returns the HTTP status, or -1 without an answer. Each
    // call has its own time stamp, so a 403 here is about the session and not about a replay.
    auto buy = [&](int instance, const std::string& k) {
        const std::string body = "{\"playerId\":" + std::to_string(id) + ",\"propId\":2}";
        auto r = Post(instance, "/player/prop/update", body, "6." + std::to_string(step++), k, id);
        return r ? r->status : -1;
    };
    EXPECT_EQ(buy(1, key), 200) << "a session made at instance 0";
    EXPECT_EQ(buy(0, key), 200);
    const std::string next = Login(1, "strict")["sessionKey"];
    EXPECT_NE(next, key);
    EXPECT_EQ(buy(0, key), 403) << "instance 0 still took the session the login at 1 ended";
    EXPECT_EQ(buy(1, key), 403);
    EXPECT_EQ(buy(0, next), 200);
}

TEST_F(ServiceInstances, PurchasesThroughBothInstancesAtOnceNeverSpendGoldTwice) {
    Start(2, false);
    const int id = Login(0, "rich")["data"]["id"];  // 500 gold: three items of 150
    std::atomic<int> bought{0};
    std::vector<std::thread> buyers;
    // Even b goes to instance 0 and odd b to instance 1, four buyers each. The time stamps 7.0 to
    // 7.7 differ, so none of the eight is refused as a replay of another.
    for (int b = 0; b < 8; ++b)
        buyers.emplace_back([&, b] {
            const std::string body = "{\"playerId\":" + std::to_string(id) + ",\"propId\":2}";
            auto r = Post(b % 2, "/player/prop/update", body, "7." + std::to_string(b));
            if (r && r->status == 200 && Json::parse(r->body, nullptr, false)["code"] == 0) ++bought;
        });
    for (auto& t : buyers) t.join();
    // Three purchases use 450 gold and the 50 left cannot pay for a fourth, so exactly three of
    // the eight succeed, in whatever order they arrive.
    EXPECT_EQ(bought, 3);
    EXPECT_EQ(Coins(1, id), 500 - 3 * 150);
}

}  // namespace
