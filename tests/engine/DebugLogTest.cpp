// The log sink's quick answers (whether a line goes anywhere) against where lines really go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "support/LogCapture.h"

namespace {

// Restores the level and the two sinks the test changes.
class DebugLogTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = DebugLog::Level(); }
    // The level and the sinks are static and shared by the whole test program, so a sink left
    // behind would be called after the vectors it captures are gone.
    void TearDown() override {
        DebugLog::SetLevel(saved_);
        DebugLog::SetScreenSink(nullptr);
        DebugLog::SetRemoteSink(nullptr);
    }
    LogLevel saved_ = LogLevel::Off;
};

}  // namespace

// Without a listener a line is wanted when it is at least as severe as the level: at Warning, an
// Info line is not. With a listener the same Info line is wanted, and so is a Debug line at Off. A
// line whose own level is Off is refused even at Debug.
TEST_F(DebugLogTest, WantsFollowsTheLevelAndAnyListener) {
    const struct {
        LogLevel level;
        bool listening;
        LogLevel line;
        bool want;
    } cases[] = {
        {LogLevel::Off, false, LogLevel::Error, false},   {LogLevel::Off, true, LogLevel::Debug, true},
        {LogLevel::Info, false, LogLevel::Debug, false},  {LogLevel::Info, false, LogLevel::Info, true},
        {LogLevel::Warning, false, LogLevel::Info, false}, {LogLevel::Warning, true, LogLevel::Info, true},
        {LogLevel::Error, false, LogLevel::Error, true},   {LogLevel::Debug, false, LogLevel::Off, false},
    };
    for (const auto& c : cases) {
        DebugLog::SetLevel(c.level);
        // Lives for one pass of the loop, so its listener is gone before the next case is tried.
        std::optional<LogCapture> capture;
        if (c.listening) capture.emplace();
        EXPECT_EQ(DebugLog::Wants(c.line), c.want)
            << "level " << int(c.level) << " listening " << c.listening << " line " << int(c.line);
    }
    DebugLog::SetLevel(LogLevel::Off);
    EXPECT_FALSE(DebugLog::Wants(LogLevel::Debug)) << "a removed listener still counts";
}

TEST_F(DebugLogTest, ListenersSeeEveryLineWhateverTheLevelAndNoneAfterTheyLeave) {
    DebugLog::SetLevel(LogLevel::Off);
    std::vector<std::string> late;
    {
        LogCapture first;
        // Removed between the two lines, so it sees "one" but not "two", while the capture beside
        // it sees both although the level is Off.
        int second = DebugLog::AddListener([&](LogLevel, const std::string& t) { late.push_back(t); });
        DebugLog::LogDebug("one");
        DebugLog::RemoveListener(second);
        DebugLog::LogError("two");
        EXPECT_EQ(first.Texts(), (std::vector<std::string>{"one", "two"}));
    }
    // By now both listeners have left; late must still hold only the line from before its removal.
    DebugLog::Log("three");
    EXPECT_EQ(late, std::vector<std::string>{"one"});
}

TEST_F(DebugLogTest, ScreenAndRemoteLinesGoToTheirSinksOrWhereTheyFallBack) {
    DebugLog::SetLevel(LogLevel::Off);
    // The level is Off, so this capture is the listener that makes a screen line wanted while no
    // sink is set.
    LogCapture capture;
    std::vector<std::string> screen, remote;

    // Without a screen sink a screen line is a debug line; without a remote sink it goes nowhere.
    EXPECT_TRUE(DebugLog::ScreenWanted());
    EXPECT_FALSE(DebugLog::RemoteWanted());
    DebugLog::Screen("s1");
    DebugLog::Remote("r1", 0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Debug);
    EXPECT_EQ(capture.Lines()[0].text, "s1");

    DebugLog::SetScreenSink([&](const std::string& t) { screen.push_back(t); });
    // The type is appended to the text so that one string checks both: "r2" with type 1 becomes
    // "r21".
    DebugLog::SetRemoteSink([&](const std::string& t, int type) { remote.push_back(t + std::to_string(type)); });
    EXPECT_TRUE(DebugLog::RemoteWanted());
    DebugLog::Screen("s2");
    DebugLog::Remote("r2", 1);
    EXPECT_EQ(screen, std::vector<std::string>{"s2"});
    EXPECT_EQ(remote, std::vector<std::string>{"r21"});
    EXPECT_EQ(capture.Lines().size(), 1u) << "a line the screen sink took also went to the debug log";

    // A null sink brings back the fallback: "s3" reaches the capture as a log line and "r3" is
    // dropped, so both vectors stay at one entry.
    DebugLog::SetScreenSink(nullptr);
    DebugLog::SetRemoteSink(nullptr);
    EXPECT_FALSE(DebugLog::RemoteWanted());
    DebugLog::Screen("s3");
    DebugLog::Remote("r3", 0);
    EXPECT_EQ(screen.size(), 1u);
    EXPECT_EQ(remote.size(), 1u);
    EXPECT_EQ(capture.Count("s3"), 1);
}

// With no sink a screen line falls back to Debug, which is below Info, and no listener is there to
// take it. A sink makes it wanted whatever the level.
TEST_F(DebugLogTest, QuietScreenIsNotWantedUnlessSomeoneTakesIt) {
    DebugLog::SetLevel(LogLevel::Info);
    EXPECT_FALSE(DebugLog::ScreenWanted());
    DebugLog::SetScreenSink([](const std::string&) {});
    EXPECT_TRUE(DebugLog::ScreenWanted());
}
