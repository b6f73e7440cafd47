// Requests for one player arriving at once on the service's threads: a purchase or a reward is
// decided once, never on a stale read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "PlayerServiceFixture.h"
#include "server/ServerStore.h"
#include "server/player/PlayerEndpoints.h"

namespace {

class PlayerServiceConcurrencyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("ps-conc-" + std::to_string(::getpid()));
        WriteTestTables(dir);
        ASSERT_FALSE(store.Open(":memory:").has_value());
        endpoints = std::make_unique<PlayerEndpoints>(store, PlayerTables::Load(dir.string()));
        auto login = nlohmann::json::parse(
            endpoints->Login(R"({"fbId":"","fbName":"","fbIcon":"","deviceId":"racer"})").body);
        ASSERT_EQ(login["code"], 0);
        uid = login["data"]["id"].get<int>();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs `call` from `threads` threads at once; how many answers had code 0.
    template <class Call>
    int RunTogether(int threads, Call call) {
        std::atomic<int> ok{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i)
            pool.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                if (nlohmann::json::parse(call().body)["code"] == 0) ++ok;
            });
        go = true;
        for (auto& t : pool) t.join();
        return ok.load();
    }

    std::filesystem::path dir;
    ServerStore store;
    std::unique_ptr<PlayerEndpoints> endpoints;
    int uid = 0;
};

TEST_F(PlayerServiceConcurrencyTest, SimultaneousPurchasesNeverSpendGoldTwice) {
    // 500 gold buys three items at 150.
    const std::string body = "{\"playerId\":" + std::to_string(uid) + ",\"propId\":2}";
    EXPECT_EQ(RunTogether(8, [&] { return endpoints->BuyProp(body); }), 3);
    auto p = store.GetPlayer(uid);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->coins, 50);
    ASSERT_EQ(store.Props(uid).size(), 1u);
    EXPECT_EQ(store.Props(uid)[0].count, 3);
}

TEST_F(PlayerServiceConcurrencyTest, SimultaneousCollectionsPayTheRewardOnce) {
    const std::string p = "{\"playerId\":" + std::to_string(uid);
    ASSERT_EQ(
        nlohmann::json::parse(endpoints->SubmitMission(p + ",\"missionId\":1,\"progress\":1}").body)["code"],
        0);
    EXPECT_EQ(RunTogether(8, [&] { return endpoints->GainReward(p + ",\"missionId\":1}"); }), 1);
    EXPECT_EQ(store.GetPlayer(uid)->coins, 550);
}

}  // namespace
