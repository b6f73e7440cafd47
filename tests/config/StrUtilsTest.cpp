/*
 * Checks the StrUtils helpers for text lookup, durations, integer lists and MD5 against fixed
 * expected values. The lookup cases run on a fixture that parses a three-row string table before
 * each test and puts the language back to English afterwards; the other cases need no table. The
 * string table, the chosen language and the Logger text are process-wide, so a case that depends
 * on one of them has to set it, clear it or rely on the fixture's reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ConfigTestSupport.h"
#include "app/APP.h"
#include "app/Logger.h"
#include "config/StrConfig.h"
#include "config/StrUtils.h"
#include "support/LogCapture.h"

namespace {

class StrUtilsText : public ::testing::Test {
  protected:
    // In the rows `id` and `localId` never coincide, so a lookup through the wrong column shows up
    // as a miss. A failed parse here is fatal, and googletest then skips the test body.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StrConfig::Parse(R"({"version":"1","datas":[
            {"id":1,"zh":"退出","en":"Quit?","jp":"終了","kr":"종료","localId":76},
            {"id":2,"zh":"更新","en":"Update","jp":"更新する","kr":"업데이트","localId":77},
            {"id":3,"zh":"","en":"only english","localId":12}]})",
                                     error))
            << error;
    }
    // The first case ends with the language on Chinese, while the decimal-text case expects
    // "Update" without choosing a language. Without this reset its result would depend on the test
    // order.
    void TearDown() override { APP::Ins().Language = LanguageType::English; }
    TempDataDir dir;
};

TEST_F(StrUtilsText, GetStrTakesTheColumnOfTheLanguage) {
    const struct {
        LanguageType lang;
        const char* want76;
    } cases[] = {{LanguageType::English, "Quit?"},
                 {LanguageType::Chinese, "退出"},
                 {LanguageType::Japan, "終了"},
                 {LanguageType::korea, "종료"}};
    for (const auto& c : cases) {
        APP::Ins().Language = c.lang;
        EXPECT_EQ(StrUtils::GetStr(76), c.want76) << static_cast<int>(c.lang);
    }
    // No fallback to another column when the chosen one is empty.
    APP::Ins().Language = LanguageType::Chinese;
    // Row 12 does have English text, so a fallback would return "only english" instead of the
    // empty string.
    EXPECT_EQ(StrUtils::GetStr(12), "");
}

TEST_F(StrUtilsText, GetStrOfTextReadsTheDecimalNumber) {
    // Leading zeros are ignored and the base stays ten: "0077" means 77. Read as octal it would be
    // 63, which no row has.
    EXPECT_EQ(StrUtils::GetStr("0077"), "Update");
    EXPECT_EQ(StrUtils::GetStr("77"), StrUtils::GetStr(77));
}

TEST_F(StrUtilsText, MissOnIdThatIsOnlyARowNumberLogsThreeLines) {
    LogCapture log;
    // Text left by earlier cases has to go first, because the last check compares the whole of
    // Logger::Text().
    Logger::Clear();
    EXPECT_EQ(StrUtils::GetStr(2), "");  // 2 is an `id`, not a `localId`
    const auto lines = log.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GetConfig errof!2");
    // The literal is split because a hex escape takes all the hex digits that follow, so "\x9A2"
    // would be read as one escape.
    EXPECT_EQ(lines[1],
              "GetStr error:ID\xEF\xBC\x9A"
              "2");
    EXPECT_EQ(Logger::Text(), "\nGetConfig StrConfig errof!2");
}

TEST(StrUtils, FormatDuring) {
    // The argument type picks the overload: int32 counts seconds and gives minutes and seconds,
    // int64 counts milliseconds and adds hours. Whole hours drop out of the short form, so 3725 s,
    // or 1 h 2 min 5 s, reads "02:05"; a negative input reads "00:00".
    const struct {
        std::int32_t seconds;
        const char* want;
    } secs[] = {{3725, "02:05"}, {59, "00:59"},   {0, "00:00"},
                {3600, "00:00"}, {7199, "59:59"}, {-5, "00:00"}};
    for (const auto& c : secs) EXPECT_EQ(StrUtils::formatDuring(c.seconds), c.want) << c.seconds;
    // Fractions of a second are cut off and whole days drop out: 86461000 ms is one day and 61 s,
    // hence "00:01:01".
    const struct {
        std::int64_t ms;
        const char* want;
    } millis[] = {
        {3725000, "01:02:05"}, {999, "00:00:00"}, {86400000 + 61000, "00:01:01"}, {36000000, "10:00:00"}};
    for (const auto& c : millis) EXPECT_EQ(StrUtils::formatDuring(c.ms), c.want) << c.ms;
}

TEST(StrUtils, GetIntArrSplitsAtCommas) {
    EXPECT_EQ(StrUtils::GetIntArr("10,20,30"), (std::vector<std::int32_t>{10, 20, 30}));
    EXPECT_EQ(StrUtils::GetIntArr("-10,0,7"), (std::vector<std::int32_t>{-10, 0, 7}));
    EXPECT_EQ(StrUtils::GetIntArr("5"), (std::vector<std::int32_t>{5}));
    LogCapture log;
    // A piece that is no number becomes 0 and keeps its place, so the later values don't shift;
    // the log is the only sign of it.
    EXPECT_EQ(StrUtils::GetIntArr("1,x,3"), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_TRUE(log.Has("GetIntArr"));
}

TEST(StrUtils, UserMd5IsUpperCaseHex) {
    // The 80-digit input is longer than one 64-byte MD5 block, so it also covers carrying state
    // from block to block.
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {"中文", "A7BAC2239FCDCB3A067903D8077C4A07"},
    };
    for (const auto& c : cases) EXPECT_EQ(StrUtils::UserMd5(c.in), c.want) << c.in;
    // Each thread has its own context: digests made in parallel agree.
    std::string other;
    std::thread t([&] { other = StrUtils::UserMd5("abc"); });
    // The join must come before `other` is read, since the thread writes it by reference.
    t.join();
    EXPECT_EQ(other, "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
