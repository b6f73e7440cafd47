/*
 * Checks the packaged JSON tables against each other and against the text ids that screens use.
 * Before each test the seven server tables are parsed into their static dictionaries; the tests
 * then walk the rows and look up the text ids in StrConfig, which must hold the text in four
 * languages. StrConfig therefore has to load for the other checks to mean anything.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ConfigTestSupport.h"
#include "config/AbilityConfig.h"
#include "config/AchievementConfig.h"
#include "config/PropConfig.h"
#include "config/QuestionConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "config/TaskConfig.h"

namespace {

// The packaged tables are what a first or offline start shows: every text the screens name
// must be there, and every text id a row points at must resolve.
class StarterData : public ::testing::Test {
  protected:
    // Parse fills the table's static data and reports a failure through error, which becomes the
    // test message. The ASSERT ends only this function, so the remaining tables are still loaded.
    template <class Table>
    static void LoadPackaged(const char* name) {
        std::string error;
        ASSERT_TRUE(
            Table::Parse(ReadWholeFile(std::string(QUIZ_ASSETS_DIR) + "/Json/" + name + ".json"), error))
            << error;
    }
    void SetUp() override {
        LoadPackaged<StrConfig>("StrConfig");
        LoadPackaged<QuestionConfig>("QuestionConfig");
        LoadPackaged<AchievementConfig>("AchievementConfig");
        LoadPackaged<PropConfig>("PropConfig");
        LoadPackaged<TaskConfig>("TaskConfig");
        LoadPackaged<RankingConfig>("RankingConfig");
        LoadPackaged<AbilityConfig>("AbilityConfig");
    }
    // A missing row ends this call before the pointer is used, but the caller goes on, so one run
    // reports all missing ids. what tells which row or screen asked for the text.
    static void ExpectText(std::int32_t id, const std::string& what) {
        const StrConfigItem* row = StrConfig::configDic.Find(id);
        ASSERT_NE(row, nullptr) << what << " text " << id;
        EXPECT_FALSE(row->en.empty()) << what << " text " << id;
        EXPECT_FALSE(row->zh.empty() || row->jp.empty() || row->kr.empty()) << what << " text " << id;
    }
    TempDataDir dir;
};

TEST_F(StarterData, EveryTextTheScreensNameIsThere) {
    // This list is kept by hand: a screen that starts to use another text id needs it added here.
    const int named[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 17, 18, 20, 22, 24,
                         25, 26, 27, 28, 29, 36, 37, 38, 39, 40, 57, 58, 62, 64, 65,
                         66, 67, 74, 75, 76, 77, 78, 79, 92, 93, 94, 95, 96};
    for (int id : named) ExpectText(id, "screen");
}

TEST_F(StarterData, RowsPointAtTextsThatExist) {
    std::set<int> showtypes;
    for (const auto& [id, q] : QuestionConfig::configDic) {
        const std::string what = "question " + std::to_string(id);
        ExpectText(q.textid, what);
        for (int o : {q.option1, q.option2, q.option3, q.option4}) ExpectText(o, what);
        // Category names are texts at a fixed offset from the question's type: type 1 needs text
        // 81, type 2 text 82.
        ExpectText(80 + q.type, what + " category");
        // The answer counts from zero over the four options, so 4 is already out of range.
        EXPECT_GE(q.answer, 0) << what;
        EXPECT_LE(q.answer, 3) << what;
        EXPECT_GT(q.limited, 0) << what;
        // Holds in both directions: a question of showtype 1 must have no asset, and one of
        // another showtype must name one.
        EXPECT_EQ(q.showtype == 1, q.assetName.empty()) << what;
        showtypes.insert(q.showtype);
    }
    // Equality asks for two things: no other showtype occurs, and each of the five has at least
    // one question. An empty question table fails here too.
    EXPECT_EQ(showtypes, (std::set<int>{1, 2, 3, 4, 5}));

    for (int id : {1, 2, 3}) {
        const PropConfigItem* p = PropConfig::configDic.Find(id);
        ASSERT_NE(p, nullptr) << "item " << id;
        ExpectText(p->name, "item");
        ExpectText(p->description, "item");
        EXPECT_TRUE(p->type >= 1 && p->type <= 3) << "item " << id;
    }
    ASSERT_EQ(RankingConfig::configDic.Count(), 6u);
    // Starting at -1 lets the first level have score 0. The comparison is strict, so two levels
    // with the same score fail.
    int lastScore = -1;
    for (const auto& [id, r] : RankingConfig::configDic) {
        // The name column holds a text id written as a string; std::stoi throws on one that does
        // not start with a number, which fails the test.
        ExpectText(std::stoi(r.name), "ranking");
        ExpectText(r.description, "ranking");
        EXPECT_GT(r.score, lastScore) << "levels rise in file order";
        lastScore = r.score;
        EXPECT_FALSE(r.gold.empty() || r.count.empty() || r.icon.empty() || r.roomIcon.empty()) << id;
    }
    std::set<int> taskTypes;
    for (const auto& [id, t] : TaskConfig::configDic) {
        ExpectText(t.name, "task");
        taskTypes.insert(t.type);
    }
    EXPECT_EQ(taskTypes, (std::set<int>{1, 2, 3}));
    for (const auto& [id, a] : AchievementConfig::configDic) {
        ExpectText(a.name, "medal");
        ExpectText(a.description, "medal");
    }
    for (const auto& [id, a] : AbilityConfig::configDic) ExpectText(std::stoi(a.name), "ability");
    // The loops above pass without checking anything when a table is empty, so these two tables
    // need at least one row.
    EXPECT_GE(AchievementConfig::configDic.Count(), 1u);
    EXPECT_GE(AbilityConfig::configDic.Count(), 1u);
}

}  // namespace
