/*
 * Runs one player service on a loopback port over a temporary assets folder and checks its answers
 * through a real HTTP client. SetUp writes the table file before the service starts and makes the
 * client afterwards, since the port is known only then. Requests then go through the client, while
 * a few checks look into the service's store or change its settings directly. The signing test at
 * the end needs no server and calls the verification function alone.
 */
#include "server/PlayerService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "PlayerServiceFixture.h"

namespace fs = std::filesystem;

namespace {

class PlayerServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("ps-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "Json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the service starts.
        std::ofstream(dir / "Json" / "PropConfig.json") << R"({"version":"7","datas":[{"id":1}]})";
        PlayerServiceOptions o;
        o.salt = "abcdefg";
        o.assetsDir = dir.string();
        o.rpcEndpoint = "127.0.0.1:6100";
        ASSERT_FALSE(service.Start(o).has_value());
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    void TearDown() override {
        // The service stops first, then the folder it serves from goes.
        service.Stop();
        fs::remove_all(dir);
    }
    // The time stamp is fixed, so the same body and salt sent twice make an identical request;
    // vary the body when a test sends several.
    httplib::Result SignedPost(const std::string& path, const std::string& body, const std::string& salt) {
        return client->Post(path, SignedHeaders(salt, body, "12.5"), body, "application/json; charset=utf-8");
    }
    fs::path dir;
    PlayerService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(PlayerServiceTest, VersionRecordAnnouncesTheServedTableVersions) {
    auto r = client->Get("/res/version");
    ASSERT_TRUE(r);
    auto j = nlohmann::json::parse(r->body);
    EXPECT_EQ(j["code"], 0);
    EXPECT_EQ(j["data"]["propVersion"], "7");
    EXPECT_EQ(j["data"]["questionVersion"], "");  // no such file in this assets folder
    EXPECT_EQ(j["data"]["rpcEndpoint"], "127.0.0.1:6100");
    EXPECT_EQ(j["data"]["gameVersion"], "1");

    auto t = client->Get("/res/prop");
    ASSERT_TRUE(t);
    auto tj = nlohmann::json::parse(t->body);
    EXPECT_EQ(tj["code"], 0);
    EXPECT_EQ(tj["data"]["version"], "7");
    // A missing table shows as an empty version in the record, but asking for the table itself is
    // a 404.
    EXPECT_EQ(client->Get("/res/questions")->status, 404);
}

// The answers are built once per state of the table files, and again when a file changes.
TEST_F(PlayerServiceTest, TableAnswersFollowAChangeOfTheirFile) {
    // Reads the version from both the record and the table and requires them to agree, so a change
    // that reached only one of them fails here.
    auto propVersion = [&] {
        auto v = nlohmann::json::parse(client->Get("/res/version")->body)["data"]["propVersion"];
        auto t = nlohmann::json::parse(client->Get("/res/prop")->body)["data"]["version"];
        EXPECT_EQ(v, t) << "the record announces the version served";
        return v.get<std::string>();
    };
    EXPECT_EQ(propVersion(), "7");
    // Asked again with nothing changed, the answer has to stay the same.
    EXPECT_EQ(propVersion(), "7");
    std::ofstream(dir / "Json" / "PropConfig.json") << R"({"version":"8","datas":[{"id":1},{"id":2}]})";
    EXPECT_EQ(propVersion(), "8");
    // The game version is set on the running service, and the record gives the number as a string.
    service.SetGameVersion(5);
    EXPECT_EQ(nlohmann::json::parse(client->Get("/res/version")->body)["data"]["gameVersion"], "5");
}

TEST_F(PlayerServiceTest, PostsMustBeSignedWithTheSharedSalt) {
    auto bad = SignedPost("/log/upload/info", "hello", "zzzzzzz");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 403);
    auto unsignedPost = client->Post("/log/upload/error", "x", "text/plain");
    ASSERT_TRUE(unsignedPost);
    EXPECT_EQ(unsignedPost->status, 403);

    // The text holds a character outside ASCII, so the digest must be taken over the raw UTF-8
    // bytes and the line stored unaltered.
    auto good = SignedPost("/log/upload/error", "Login failure : dev  msg:ü", "abcdefg");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    auto lines = service.store().LogLines();
    // Exactly one line: the two refused posts stored nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, "error");
    EXPECT_EQ(lines[0].text, "Login failure : dev  msg:ü");
}

// One digest covers salt plus body, the other salt plus time stamp. Each case below spoils one
// part and leaves the rest valid: a space added to the body, another time stamp, an empty body
// digest.
TEST(PlayerServiceSigning, VerifyNeedsBothDigests) {
    const std::string salt = "abcdefg", body = "{\"a\":1}", ts = "3.25";
    EXPECT_TRUE(PlayerService::VerifySignature(salt, body, TestMd5(salt + body), ts, TestMd5(salt + ts)));
    EXPECT_FALSE(
        PlayerService::VerifySignature(salt, body + " ", TestMd5(salt + body), ts, TestMd5(salt + ts)));
    EXPECT_FALSE(
        PlayerService::VerifySignature(salt, body, TestMd5(salt + body), "3.26", TestMd5(salt + ts)));
    EXPECT_FALSE(PlayerService::VerifySignature(salt, body, "", ts, TestMd5(salt + ts)));
}

}  // namespace
