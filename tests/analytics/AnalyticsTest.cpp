// Analytics events through the SDK stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "analytics/ServiceHooks.h"
#include "app/Settings.h"
#include "app/StartupServices.h"
#include "engine/Engine.h"
#include "platform/AnalyticsSdk.h"

namespace {

// Gives each test a folder of its own for the analytics log and detaches the SDK singleton from it
// afterwards, so the exact file contents can be compared.
class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Seed and test name keep the tests of one run apart, but a later run can repeat the same
        // name, so leftovers are removed before the folder is made.
        dir = std::filesystem::temp_directory_path() /
              ("quiz-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The SDK outlives the test, so the empty id comes first: events are then dropped instead
        // of being written to the folder removed next.
        AnalyticsSdk::Ins().Init("", "");
        std::filesystem::remove_all(dir);
    }
    std::string FileText() const {
        std::ifstream in(dir / "analytics.jsonl");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir;
};

TEST_F(AnalyticsTest, EventsAreStartTrialLinesNamedByTheirText) {
    AnalyticsSdk::Ins().Init("app-id", dir.string());
    KochavaDemo::SendEvent(KochavaConst::Enter, "", 0);
    KochavaDemo::SendEvent(KochavaConst::Startmatching, KochavaConst::roomLevel, 2);
    KochavaDemo::SendEvent(KochavaConst::UserProp, KochavaConst::Propid, 3);
    // An event with an empty parameter name has no third field, while an event whose text is empty
    // is still sent. The blank after "Start matching" belongs to the constant, and 2 is written as
    // 2.0.
    EXPECT_EQ(FileText(),
              "{\"type\":\"Start Trial\",\"name\":\"Enter game\"}\n"
              "{\"type\":\"Start Trial\",\"name\":\"Start matching \",\"roomLevel\":2.0}\n"
              "{\"type\":\"Start Trial\",\"name\":\"\",\"PropID\":3.0}\n");
    const auto sent = AnalyticsSdk::Ins().Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].paramName, std::optional<std::string>("PropID"));
    EXPECT_EQ(sent[2].param, 3.0);
}

TEST_F(AnalyticsTest, WithoutAnAppIdEventsAreDropped) {
    AnalyticsSdk::Ins().Init("", dir.string());
    KochavaDemo::SendEvent(KochavaConst::OpenRank);
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
    EXPECT_TRUE(AnalyticsSdk::Ins().Sent().empty());
}

TEST_F(AnalyticsTest, StartUpNamesEventsByTheirMember) {
    // The lookup goes by member name. A member with empty text gives "", whereas an unknown name,
    // such as the text itself, gives null.
    EXPECT_STREQ(KochavaConst::ByField("Enter"), "Enter game");
    EXPECT_STREQ(KochavaConst::ByField("UserProp"), "");
    EXPECT_STREQ(KochavaConst::ByField("Completebattle"), "Complete the battle");
    EXPECT_EQ(KochavaConst::ByField("Enter game"), nullptr);

    Settings settings;
    settings.analyticsAppId = "app-id";
    const std::string oldDataDir = Engine::Ins().dataDir();
    // The hooks take the data folder while they are installed: the old one is back before the
    // first event, yet the lines land in the test's folder.
    Engine::Ins().SetDataDir(dir.string());
    InstallPlayerServiceHooks(settings);
    Engine::Ins().SetDataDir(oldDataDir);
    StartupServices& s = StartupServices::Ins();
    ASSERT_TRUE(s.analyticsEvent && s.versionCheck && s.serverGameVersion && s.remoteLog && s.isLogInfo);
    s.analyticsEvent("Enter");
    s.analyticsEvent("UpdateVersion");
    EXPECT_EQ(FileText(),
              "{\"type\":\"Start Trial\",\"name\":\"Enter game\"}\n"
              "{\"type\":\"Start Trial\",\"name\":\"Update Version\"}\n");
}

}  // namespace
