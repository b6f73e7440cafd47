#pragma once
// A player service on port 0 of 127.0.0.1 with small tables of its own, a client that signs its
// POSTs, and a clock the test moves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "server/PlayerService.h"

inline std::string TestMd5(const std::string& t) {
    unsigned char d[16];
    unsigned int n = 0;
    EVP_Digest(t.data(), t.size(), d, &n, EVP_md5(), nullptr);
    char buf[33];
    for (int i = 0; i < 16; ++i) std::snprintf(buf + 2 * i, 3, "%02X", d[i]);
    return buf;
}

// The headers of a POST signed with `salt`, sent at client time `ts`.
inline httplib::Headers SignedHeaders(const std::string& salt, const std::string& body,
                                      const std::string& ts) {
    return {{"signature", TestMd5(salt + body)}, {"ts", ts}, {"token", TestMd5(salt + ts)}};
}

// Writes the five tables the player endpoints read into `dir`/Json.
inline void WriteTestTables(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "Json");
    std::ofstream(dir / "Json" / "TaskConfig.json") << R"({"version":"1","datas":[
        {"id":1,"name":161,"rewardCount":50,"rewardType":1,"status":true,"target":1,"type":1},
        {"id":2,"name":162,"rewardCount":100,"rewardType":1,"status":true,"target":3,"type":2}]})";
    std::ofstream(dir / "Json" / "PropConfig.json") << R"({"version":"1","datas":[
        {"id":1,"name":121,"icon":"p1","type":1,"effect":50,"spend":300,"uselimit":1,"description":131,"status":true},
        {"id":2,"name":122,"icon":"p2","type":2,"effect":2,"spend":150,"uselimit":1,"description":132,"status":true}]})";
    std::ofstream(dir / "Json" / "RankingConfig.json") << R"({"version":"1","datas":[
        {"count":"30,20,-10","gold":"30,20,0","icon":"box1","id":1,"name":"101","score":0,"spend":10},
        {"count":"60,40,-60","gold":"1500,1000,0","icon":"box2","id":2,"name":"102","score":100,"spend":500}]})";
    std::ofstream(dir / "Json" / "AchievementConfig.json") << R"({"version":"1","datas":[
        {"id":1,"name":141,"icon":"medal1","type":1,"target":1,"description":151,"status":false},
        {"id":2,"name":142,"icon":"medal2","type":2,"target":1000,"description":152,"status":false},
        {"id":3,"name":143,"icon":"medal3","type":3,"target":2,"description":153,"status":false}]})";
    std::ofstream(dir / "Json" / "AbilityConfig.json") << R"({"version":"1","datas":[
        {"bewrite":"","id":1,"name":"171","showtype":1,"type":1},
        {"bewrite":"","id":2,"name":"172","showtype":2,"type":2}]})";
}

class PlayerServiceFixture : public ::testing::Test {
  protected:
    static constexpr const char* kSalt = "k3Y!s4l";

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ps-ep-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        WriteTestTables(dir);
        PlayerServiceOptions o;
        o.salt = kSalt;
        o.assetsDir = dir.string();
        ASSERT_FALSE(service.Start(o).has_value());
        service.endpoints()->SetClock([this] { return now.load(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    void TearDown() override {
        service.Stop();
        std::filesystem::remove_all(dir);
    }

    nlohmann::json Get(const std::string& path) {
        auto r = client->Get(path);
        if (!r) {
            ADD_FAILURE() << "no answer to GET " << path;
            return nullptr;
        }
        EXPECT_EQ(r->status, 200) << path;
        return nlohmann::json::parse(r->body, nullptr, false);
    }
    // A signed POST; `status` receives the HTTP status.
    nlohmann::json Post(const std::string& path, const std::string& body, int* status = nullptr,
                        const std::string& salt = kSalt) {
        // Every request its own moment, as a client's clock gives it: an exact repeat is a replay.
        const std::string ts = "42." + std::to_string(1000 + tsStep++);
        auto r = client->Post(path, SignedHeaders(salt, body, ts), body, "application/json; charset=utf-8");
        if (!r) {
            ADD_FAILURE() << "no answer to POST " << path;
            return nullptr;
        }
        if (status) *status = r->status;
        return nlohmann::json::parse(r->body, nullptr, false);
    }
    nlohmann::json Login(const std::string& device, const std::string& fbId = "",
                         const std::string& fbName = "", const std::string& fbIcon = "") {
        nlohmann::ordered_json b;
        b["fbId"] = fbId;
        b["fbName"] = fbName;
        b["fbIcon"] = fbIcon;
        b["deviceId"] = device;
        auto j = Post("/player/login", b.dump());
        EXPECT_EQ(j["code"], 0) << j.dump();
        return j["data"];
    }
    int LoginId(const std::string& device) { return Login(device)["id"].get<int>(); }
    nlohmann::json Player(int id) { return Get("/player/get/" + std::to_string(id))["data"]; }

    std::filesystem::path dir;
    PlayerService service;
    std::unique_ptr<httplib::Client> client;
    std::atomic<std::int64_t> now{1'700'000'000};  // 2023-11-14 22:13:20 UTC
    std::atomic<int> tsStep{0};
};
