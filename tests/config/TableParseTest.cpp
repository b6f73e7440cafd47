/*
 * Feeds small JSON documents to the config tables and checks which are accepted, where the values
 * land and what is left after a refusal. Parse fills a table's static configDic and, for the
 * versioned tables, stores the version in PlayerPrefs under the table's name; the cases then read
 * back through Get, a walk of configDic or PlayerPrefs. Tables, preferences and log text outlive a
 * single test, so each case parses the rows it reads and clears whatever an earlier case could
 * have left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "app/Logger.h"
#include "config/AchievementConfig.h"
#include "config/GuiConfig.h"
#include "config/QuestionConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "support/LogCapture.h"

namespace {

// Keys are collected in walk order, so comparing the result with a vector checks both which rows
// exist and their sequence.
std::vector<std::int32_t> Ids(const OrderedMap<std::int32_t, QuestionConfigItem>& m) {
    std::vector<std::int32_t> ids;
    for (const auto& [id, row] : m) ids.push_back(id);
    return ids;
}

class TableParse : public ::testing::Test {
  protected:
    TempDataDir dir;
};

TEST_F(TableParse, RowRulesAcceptAndRefuse) {
    // The number limits sit right at the edge: "2147483648" is one more than int32 can hold, and
    // 4294967296 is 2^32, which would turn into a plausible 0 if it were simply narrowed. The last
    // cases show that a member the table doesn't know is skipped but must still be well-formed
    // JSON, so an error inside it refuses the whole document.
    const struct {
        const char* what;
        const char* json;
        bool ok;
    } cases[] = {
        {"case-blind names, numeric string, escape, unknown member skipped",
         R"({"VERSION":"7","Datas":[{"ID":"42","Answer":3,"assetname":"Gif\/a.gif","extra":{"x":[1,"]"]}}]})",
         true},
        {"missing members stay zero", R"({"version":"7","datas":[{"id":5}]})", true},
        {"negative numeric string", R"({"version":"7","datas":[{"id":"-3"}]})", true},
        {"null leaves a field at zero", R"({"version":"7","datas":[{"id":8,"assetName":null}]})", true},
        {"unknown top-level member", R"({"version":"7","note":{"a":[1,2]},"datas":[{"id":1}]})", true},
        {"junk in a numeric string", R"({"version":"7","datas":[{"id":"12x"}]})", false},
        {"empty numeric string", R"({"version":"7","datas":[{"id":""}]})", false},
        {"number beyond int32", R"({"version":"7","datas":[{"id":4294967296}]})", false},
        {"numeric string beyond int32", R"({"version":"7","datas":[{"id":"2147483648"}]})", false},
        {"fraction for an integer", R"({"version":"7","datas":[{"id":1.5}]})", false},
        {"object for a number", R"({"version":"7","datas":[{"id":{}}]})", false},
        {"array for a text", R"({"version":"7","datas":[{"id":1,"assetName":[]}]})", false},
        {"row that is not an object", R"({"version":"7","datas":[1]})", false},
        {"rows that are not an array", R"({"version":"7","datas":{}})", false},
        {"truncated document", R"({"version":"7","datas":[{"id":1})", false},
        {"trailing content", R"({"version":"7","datas":[]} x)", false},
        {"repeated key", R"({"version":"7","datas":[{"id":1},{"id":2},{"id":1}]})", false},
        {"not an object", R"([1,2])", false},
        {"not JSON", "version 7", false},
        {"trailing comma in the rows", R"({"version":"7","datas":[{"id":1},]})", false},
        {"broken literal in a skipped member", R"({"version":"7","datas":[{"id":1,"x":tru}]})", false},
        {"broken number in a skipped member", R"({"version":"7","datas":[{"id":1,"x":-}]})", false},
        {"unclosed skipped object", R"({"version":"7","datas":[{"id":1,"x":{"a":1]}]})", false},
        {"broken unknown top-level member", R"({"version":"7","note":[nul],"datas":[]})", false},
    };
    // Rows from an accepted case stay in the static table while the next one runs, so only the
    // return value and the error text are judged here.
    for (const auto& c : cases) {
        std::string error;
        const bool ok = QuestionConfig::Parse(c.json, error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        if (!ok) {
            // The message has to name the table, since the caller gets nothing else that tells
            // which document was refused.
            EXPECT_NE(error.find("QuestionConfig"), std::string::npos) << c.what << ": " << error;
        }
    }
}

TEST_F(TableParse, FieldsLandWhereTheyBelong) {
    std::string error;
    // Member names match in any letter case and numbers may come quoted, so "ID":"42" ends up as
    // key 42. The unknown `remark` holds escaped quotes and a nested array; the skip has to get
    // past both without losing its place in the row.
    ASSERT_TRUE(QuestionConfig::Parse(
        R"({"version":"7","datas":[{"ID":"42","Answer":3,"answerType":1,"assetname":"Gif\/a.gif","limited":10,
            "option1":11,"option2":"12","option3":13,"option4":14,"showtype":4,"textid":99,"total":"300","type":2,
            "remark":{"by":"editor \"A\"","tags":[1,2,3]}}]})",
        error))
        << error;
    const QuestionConfigItem* q = QuestionConfig::Get(42);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->answer, 3);
    EXPECT_EQ(q->answerType, 1);
    // The raw string hands the backslash to the parser unchanged, and the JSON escape `\/` decodes
    // to a plain slash.
    EXPECT_EQ(q->assetName, "Gif/a.gif");
    EXPECT_EQ(q->limited, 10);
    EXPECT_EQ(q->option1, 11);
    EXPECT_EQ(q->option2, 12);
    EXPECT_EQ(q->option4, 14);
    EXPECT_EQ(q->showtype, 4);
    EXPECT_EQ(q->textid, 99);
    EXPECT_EQ(q->total, 300);
    EXPECT_EQ(q->type, 2);
    // An accepted document also leaves its version in PlayerPrefs, as text.
    EXPECT_EQ(PlayerPrefs::GetString("QuestionConfig"), "7");
}

TEST_F(TableParse, BoolMembersTakeTrueFalseOrZeroOne) {
    const struct {
        const char* value;
        bool ok;
        // Read only when `ok` is true; for the refused values it is just a filler.
        bool want;
    } cases[] = {{"true", true, true}, {"false", true, false},   {"1", true, true},
                 {"0", true, false},   {"\"true\"", true, true}, {"\"0\"", true, false},
                 {"2", false, false},  {"\"yes\"", false, false}};
    for (const auto& c : cases) {
        std::string error;
        // The value is pasted in as raw JSON, so its own quotes decide the token: `0` gives a bare
        // number, while `"0"` with quotes gives a string. Both must mean false.
        const std::string doc = std::string(R"({"version":"1","datas":[{"id":1,"status":)") + c.value + "}]}";
        EXPECT_EQ(AchievementConfig::Parse(doc, error), c.ok) << c.value << ": " << error;
        if (c.ok) {
            EXPECT_EQ(AchievementConfig::Get(1)->status, c.want) << c.value;
        }
    }
}

TEST_F(TableParse, RefusedDocumentLeavesTableAndStoredVersionAlone) {
    std::string error;
    ASSERT_TRUE(QuestionConfig::Parse(R"({"version":"3","datas":[{"id":1},{"id":2}]})", error)) << error;
    // The clash shows only at the second row, when the first row 9 has already been read. Rows 1
    // and 2 and version "3" must survive, so neither rows nor version may be published before the
    // whole document has passed.
    EXPECT_FALSE(QuestionConfig::Parse(R"({"version":"4","datas":[{"id":9},{"id":9}]})", error));
    EXPECT_NE(error.find("repeated key 9"), std::string::npos) << error;
    EXPECT_EQ(Ids(QuestionConfig::configDic), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(PlayerPrefs::GetString("QuestionConfig"), "3");

    // An empty text is skipped: rows and version stay.
    EXPECT_TRUE(QuestionConfig::Parse("", error));
    // Parse reports success for the empty text, so a true result alone doesn't prove that new rows
    // were loaded.
    EXPECT_EQ(QuestionConfig::configDic.Count(), 2u);
    EXPECT_EQ(PlayerPrefs::GetString("QuestionConfig"), "3");

    // A new document replaces the rows from scratch.
    ASSERT_TRUE(QuestionConfig::Parse(R"({"version":"5","datas":[{"id":7}]})", error)) << error;
    // Rows 1 and 2 are gone, which shows that a new document is not merged into the old table.
    EXPECT_EQ(Ids(QuestionConfig::configDic), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(PlayerPrefs::GetString("QuestionConfig"), "5");
}

TEST_F(TableParse, WalkFollowsFileOrderNotKeyOrder) {
    std::string error;
    // The ids come as 3, 1, 2, so a container sorted by key would give "abc" instead of "cab".
    ASSERT_TRUE(RankingConfig::Parse(
        R"({"version":"1","datas":[{"id":3,"icon":"c"},{"id":1,"icon":"a"},{"id":2,"icon":"b"}]})", error))
        << error;
    std::string icons;
    for (const auto& [id, row] : RankingConfig::configDic) icons += row.icon;
    EXPECT_EQ(icons, "cab");
}

TEST_F(TableParse, GuiConfigKeysByDecimalIdAndKeepsNoVersion) {
    std::string error;
    // Preferences can hold a key from before this test; without the delete, the HasKey check below
    // could fail for a reason unrelated to this parse.
    PlayerPrefs::DeleteKey("GuiConfig");
    ASSERT_TRUE(GuiConfig::Parse(
        R"({"ConfigList":[{"id":"1001","ResName":"UIMain"},{"ID":1002,"resname":"UITop"}]})", error))
        << error;
    // This table takes its rows from `ConfigList` and needs no version member. An id may be a
    // number or decimal text, and any other text, such as "main" below, refuses the document.
    ASSERT_NE(GuiConfig::Get(1001), nullptr);
    EXPECT_EQ(GuiConfig::Get(1001)->ResName, "UIMain");
    EXPECT_EQ(GuiConfig::Get(1002)->ResName, "UITop");
    EXPECT_FALSE(PlayerPrefs::HasKey("GuiConfig"));
    EXPECT_FALSE(GuiConfig::Parse(R"({"ConfigList":[{"id":"main"}]})", error));
}

TEST_F(TableParse, MissWritesBothLinesAndReturnsNothing) {
    std::string error;
    ASSERT_TRUE(StrConfig::Parse(R"({"version":"1","datas":[{"id":1,"localId":5,"en":"x"}]})", error));
    LogCapture log;
    // The exact comparison with Logger::Text() below only holds if the text starts out empty.
    Logger::Clear();
    EXPECT_EQ(StrConfig::Get(1), nullptr);  // an `id`, not a `localId`
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The same miss is worded differently in the two places: the captured line leaves out the
    // table name, while Logger's own text includes it and starts with a newline. Both are compared
    // letter by letter, so any change of wording has to be made here too.
    EXPECT_EQ(lines[0].text, "GetConfig errof!1");
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(Logger::Text(), "\nGetConfig StrConfig errof!1");
}

}  // namespace
