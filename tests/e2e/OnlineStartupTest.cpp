// The client's online start-up against the reference player service on loopback: version
// record, table downloads, build check, and the signed remote-log lines it posts on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "analytics/ServiceHooks.h"
#include "app/APP.h"
#include "app/ClientRunner.h"
#include "app/StartupServices.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessLoop.h"
#include "server/PlayerService.h"
#include "support/LogCapture.h"
#include "Scenario.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class OnlineStartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ForgetPreviousScenario();
        data = fs::temp_directory_path() / ("quiz-e2e-" + std::to_string(::getpid()));
        fs::remove_all(data);
        PlayerServiceOptions o;
        o.salt = "Qz7#pL2";
        o.assetsDir = QUIZ_ASSETS_DIR;
        o.gameVersion = 3;
        ASSERT_FALSE(service.Start(o).has_value());
    }
    void TearDown() override {
        service.Stop();
        ForgetPreviousScenario();  // views go before the engine's nodes they hold
        fs::remove_all(data);
    }
    Settings ClientSettings() const {
        Settings s;
        s.mode = RunMode::Online;
        s.headless = true;
        s.version = 3;
        s.tesk = "http://127.0.0.1:" + std::to_string(service.port());
        s.salt = "Qz7#pL2";
        s.assetsDir = QUIZ_ASSETS_DIR;
        s.dataDir = data.string();
        // Keep the level the test run chose (QUIZ_TEST_LOG), so a failure can be read.
        s.logLevel = std::getenv("QUIZ_TEST_LOG") ? std::getenv("QUIZ_TEST_LOG") : "off";
        return s;
    }
    // Runs frames (virtual time) until `pred` holds or the deadline passes.
    template <class Pred>
    bool RunUntil(Pred pred, std::chrono::milliseconds deadline = 20000ms) {
        HeadlessOptions one;
        one.frames = 1;
        one.fixedStepMs = 16;
        return WaitFor(
            [&] {
                RunHeadless(one);
                return pred();
            },
            deadline);
    }
    std::vector<std::string> Gets() const {
        std::vector<std::string> out;
        for (const auto& r : service.RequestLog())
            if (r.rfind("GET ", 0) == 0) out.push_back(r);
        return out;
    }
    bool Logged(const std::string& start) {
        for (const auto& l : service.store().LogLines())
            if (l.text.rfind(start, 0) == 0) return true;
        return false;
    }

    fs::path data;
    PlayerService service;
};

TEST_F(OnlineStartupTest, FetchesTheRecordDownloadsTheTablesAndReachesTheLoginChoiceWithSignedLogLines) {
    LogCapture logs;
    ClientRunner runner(ClientSettings());
    ASSERT_EQ(runner.SetUp(), "");
    // With no stored social login the start-up ends at the login choice.
    ASSERT_TRUE(RunUntil([&] { return StartupServices::Ins().isShow(1014); }));

    const std::vector<std::string> want = {"GET /res/version",     "GET /res/localinfo", "GET /res/questions",
                                           "GET /res/achievement", "GET /res/prop",      "GET /res/mission",
                                           "GET /res/ranking",     "GET /res/ability"};
    EXPECT_EQ(Gets(), want);
    for (const char* table : {"StrConfig", "QuestionConfig", "AbilityConfig"})
        EXPECT_TRUE(fs::exists(data / "WebCache" / "Json" / (std::string(table) + ".json"))) << table;

    // The start-up's informational lines reach the service, every POST verified with the salt.
    // Uploads run concurrently, so they may arrive in any order.
    EXPECT_TRUE(RunUntil(
        [&] {
            return Logged("No need to update :") && Logged("InitConfig complete:") &&
                   Logged("RegisterAllController complete:");
        },
        5000ms));
    EXPECT_FALSE(Logged("UpdateVersion :"));  // sent before the record arrived: dropped
    for (const auto& r : service.RequestLog()) EXPECT_EQ(r.find("refused"), std::string::npos) << r;

    // A restart with a newer build on the service: only the record is fetched again (the tables
    // are current) and the update prompt is shown instead of the login.
    service.SetGameVersion(4);
    const std::size_t before = Gets().size();
    APP::Ins().Restart();
    ASSERT_TRUE(RunUntil([&] { return Logged("need to be update :") && Gets().size() > before; }));
    const auto after = Gets();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), "GET /res/version");

    // The same client signing with another salt: the service refuses its posts and stores nothing.
    // (One scenario per process: the views of a start-up live as long as the process.)
    Settings wrong = ClientSettings();
    wrong.salt = "WRONG!!";
    InstallPlayerServiceHooks(wrong);
    service.SetGameVersion(3);
    auto count = [](const std::vector<std::string>& lines, const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    auto storedTexts = [&] {
        std::vector<std::string> out;
        for (const auto& l : service.store().LogLines()) out.push_back(l.text);
        return out;
    };
    const auto noNeedBefore = count(storedTexts(), "No need to update :");
    APP::Ins().Restart();
    // The restart posts three informational lines (tables loaded, controllers, build current);
    // each is refused, and none is stored.
    ASSERT_TRUE(RunUntil([&] { return count(service.RequestLog(), "refused") >= 3; }));
    EXPECT_EQ(count(storedTexts(), "No need to update :"), noNeedBefore);
}

}  // namespace
