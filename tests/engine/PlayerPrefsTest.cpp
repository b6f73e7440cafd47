/*
 * Checks that preferences keep their values and types across reopening, and when they reach the
 * disk. Set and delete calls change the values in memory; the file is written at the end of a
 * frame, on Quit, on Save or at process exit. PlayerPrefs is static state shared by the process,
 * so each test first opens a temporary folder of its own. The last test covers loading a damaged
 * file, which is moved aside so that work goes on with defaults.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "EngineFixture.h"
#include "engine/FileUtil.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

using PlayerPrefsTest = EngineTest;

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared by
    // position.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveReopenWithTheirTypes) {
    PlayerPrefs::Open(data.path());
    PlayerPrefs::SetString("device", "abc123");
    PlayerPrefs::SetString("first", "False");
    PlayerPrefs::SetInt("count", -42);
    PlayerPrefs::SetFloat("sound", 0.1f);
    PlayerPrefs::SetFloat("whole", 1.0f);
    PlayerPrefs::SetString("utf8", "\xE4\xBD\xA0\xE5\xA5\xBD");

    // No frame has run since the values were set, so opening the same folder again must not lose
    // changes still waiting to be written.
    PlayerPrefs::Open(data.path());
    EXPECT_EQ(PlayerPrefs::GetString("device"), "abc123");
    EXPECT_EQ(PlayerPrefs::GetString("first"), "False");
    EXPECT_EQ(PlayerPrefs::GetInt("count"), -42);
    // Exact equality on purpose: the stored text needs enough digits for 0.1f to come back as the
    // very same float.
    EXPECT_EQ(PlayerPrefs::GetFloat("sound"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("utf8"), "\xE4\xBD\xA0\xE5\xA5\xBD");
    // Types are kept: a float stays a float (not an int) and a text is no number.
    EXPECT_EQ(PlayerPrefs::GetInt("whole", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("first", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("count", "def"), "def");
    EXPECT_EQ(PlayerPrefs::GetFloat("count"), -42.0f);  // an int reads as a float
    EXPECT_EQ(PlayerPrefs::GetString("missing", "def"), "def");
    // Keys come back sorted, not in the order they were set.
    EXPECT_EQ(PlayerPrefs::Keys(),
              (std::vector<std::string>{"count", "device", "first", "sound", "utf8", "whole"}));
    // ToJson gives the compact form, without a space after the colon. The file on disk does have
    // that space, so the two texts can't be compared directly.
    EXPECT_NE(PlayerPrefs::ToJson().find("\"count\":-42"), std::string::npos);

    PlayerPrefs::DeleteKey("device");
    PlayerPrefs::Open(data.path());
    EXPECT_FALSE(PlayerPrefs::HasKey("device"));
    EXPECT_TRUE(PlayerPrefs::HasKey("count"));
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Open(data.path());
    EXPECT_TRUE(PlayerPrefs::Keys().empty());
}

// Both values are set before the frame and the file must not exist until it ends, so several
// changes in one frame share a write. The last checks cover the mode and a folder holding nothing
// but the finished file.
TEST_F(PlayerPrefsTest, ChangesAreOnDiskByTheEndOfTheFrameWithMode0600AndNoTempFileLeft) {
    PlayerPrefs::Open(data.path());
    std::string path = data / "prefs.json";
    EXPECT_EQ(PlayerPrefs::FilePath(), path);
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "x");
    EXPECT_FALSE(fs::exists(path)) << "written before the frame ended";
    engine().RunFrame(0.016f);
    auto text = engine_file::Read(path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"a\": 1"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"b\": \"x\""), std::string::npos) << *text;

    // Quit saves without waiting for another frame; so do deletions.
    PlayerPrefs::SetString("b", "y");
    PlayerPrefs::DeleteKey("a");
    engine().Quit();
    text = engine_file::Read(path);
    EXPECT_NE(text->find("\"b\": \"y\""), std::string::npos) << *text;
    EXPECT_EQ(text->find("\"a\""), std::string::npos) << *text;

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FilesIn(data.path()), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(PlayerPrefsTest, ChangesMadeAfterTheLastFrameAreSavedAtProcessExit) {
    PlayerPrefs::Open(data.path());
    const std::string path = data / "prefs.json";
    // The statement runs in a child process, so the late value never exists in this one and
    // finding it in the file proves that the child saved it. The child must be a fork, as in
    // gtest's default style: a re-executed one would build its own fixture and write to another
    // temporary folder.
    EXPECT_EXIT(
        {
            PlayerPrefs::SetString("late", "kept");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    auto text = engine_file::Read(path);
    ASSERT_TRUE(text) << "nothing written at exit";
    EXPECT_NE(text->find("\"late\": \"kept\""), std::string::npos) << *text;
}

// The folder disappears while a change is still waiting. Save must then log and give up rather
// than create the folder again, or it would bring back data that was just removed.
TEST_F(PlayerPrefsTest, RemovedFolderIsNotMadeAgainBySave) {
    TempDir other;
    const std::string gone = other / "gone";
    fs::create_directories(gone);
    PlayerPrefs::Open(gone);
    PlayerPrefs::SetInt("a", 1);
    fs::remove_all(gone);
    LogCapture log;
    PlayerPrefs::Save();
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(log.Has("is gone"));
}

// Each damaged file gets its own folder and log, so one case can't affect the next. An empty file
// has its own reason, apart from broken JSON, and one value of a wrong type rejects the whole
// file.
TEST_F(PlayerPrefsTest, DamagedFileIsReportedOnceSetAsideAndDefaultsUsed) {
    const struct {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"truncated", "{\"device\": \"abc\", \"sou", "not valid JSON"},
        {"empty", "", "empty"},
        {"garbage", "\x01\x02 not json", "not valid JSON"},
        {"not an object", "[1,2,3]", "not a JSON object"},
        {"bad value", "{\"a\": [1]}", "\"a\" is not a text, an int or a float"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.Write("prefs.json", c.text);
        dir.Write("other.txt", "keep me");
        LogCapture log;
        PlayerPrefs::Open(dir.path());
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].level, LogLevel::Error) << c.name;
        EXPECT_NE(lines[0].text.find(path), std::string::npos) << c.name << ": " << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << c.name << ": " << lines[0].text;
        EXPECT_TRUE(PlayerPrefs::Keys().empty()) << c.name;
        EXPECT_EQ(PlayerPrefs::GetString("device", "def"), "def") << c.name;

        // The damaged bytes are kept aside; nothing else is touched.
        auto files = FilesIn(dir.path());
        ASSERT_EQ(files.size(), 2u) << c.name;
        EXPECT_EQ(files[0], "other.txt");
        // rfind with start 0 can match only at the beginning, which makes it a prefix test; the
        // rest of the name varies.
        EXPECT_EQ(files[1].rfind("prefs.json.corrupt-", 0), 0u) << files[1];
        EXPECT_EQ(engine_file::Read(dir / files[1]), std::string(c.text)) << c.name;

        // Fresh values are written next to the kept copy.
        PlayerPrefs::SetInt("n", 3);
        PlayerPrefs::Open(dir.path());
        EXPECT_EQ(PlayerPrefs::GetInt("n"), 3) << c.name;
        // The second Open reads the newly written file and has nothing to report, so the log still
        // holds the one line from the first.
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
    }
}
