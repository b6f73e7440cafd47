// The packaged tables as product data: every text a row points at exists in all four languages,
// the numbered tables run 1..N (the profile screen walks them by id), and the question, item,
// level, task and medal rows hold values the battle and the screens can use.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/AbilityConfig.h"
#include "config/AchievementConfig.h"
#include "config/ConfigTestSupport.h"
#include "config/PropConfig.h"
#include "config/QuestionConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "config/StrUtils.h"
#include "config/TaskConfig.h"

namespace {

// A word of three or more lower-case Latin letters: such a text left as English in another
// column is an untranslated placeholder (formulas and numbers like "H2O" or "50 °C" are not).
bool HasEnglishWord(const std::string& s) {
    // Counts lower-case letters in a row and starts again at any other byte. "Quit?" reaches 3 at
    // the `t` and counts as English; "H2O" never leaves 0. Bytes of multi-byte UTF-8 characters
    // lie above 'z' and also reset the run, so Chinese, Japanese or Korean text can't trigger it.
    int run = 0;
    for (unsigned char ch : s) {
        run = (ch >= 'a' && ch <= 'z') ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

// Accepts digits only, so an empty text, a sign or a space is refused. It is stricter than
// std::stoi, which would read "12x" as 12 and throw on "x".
bool IsDecimal(const std::string& s) {
    if (s.empty()) return false;
    // The unsigned type matters because std::isdigit is undefined for negative values, which plain
    // char can give for UTF-8 bytes.
    for (unsigned char ch : s)
        if (!std::isdigit(ch)) return false;
    return true;
}

// Loads all seven packaged tables again before each test, so every case works on the product data
// and not on rows left by another suite.
class ContentTables : public ::testing::Test {
  protected:
    template <class Table>
    static void Load(const char* name) {
        std::string error;
        // A fatal assertion leaves only this function, so SetUp goes on to the next table and can
        // report several broken files in one run. The test body is still skipped.
        ASSERT_TRUE(
            Table::Parse(ReadWholeFile(std::string(QUIZ_ASSETS_DIR) + "/Json/" + name + ".json"), error))
            << error;
    }
    void SetUp() override {
        Load<StrConfig>("StrConfig");
        Load<QuestionConfig>("QuestionConfig");
        Load<AchievementConfig>("AchievementConfig");
        Load<PropConfig>("PropConfig");
        Load<TaskConfig>("TaskConfig");
        Load<RankingConfig>("RankingConfig");
        Load<AbilityConfig>("AbilityConfig");
    }

    // Collects every text id a row points at, with where it came from.
    static std::multimap<std::int32_t, std::string> ReferencedTexts() {
        // A multimap, because several rows may point at the same text and each of them should be
        // named when that text is missing.
        std::multimap<std::int32_t, std::string> refs;
        // Level and ability names hold the text id as a string. A bad one is reported and left
        // out, so std::stoi gets digits only and the remaining rows are still collected.
        auto decimal = [&](const std::string& text, const std::string& what) {
            EXPECT_TRUE(IsDecimal(text)) << what << " name \"" << text << "\" is not a text id";
            if (IsDecimal(text)) refs.emplace(std::stoi(text), what);
        };
        for (const auto& [id, q] : QuestionConfig::configDic) {
            const std::string what = "question " + std::to_string(id);
            refs.emplace(q.textid, what);
            // The answers are text ids too, so one question adds four entries here besides its own
            // text and its caption.
            for (int o : {q.option1, q.option2, q.option3, q.option4}) refs.emplace(o, what + " option");
            // Captions are found by arithmetic instead of a column: type 2 needs text 82. A new
            // question type therefore also needs a new row in the string table.
            refs.emplace(80 + q.type, what + " category caption");
        }
        for (const auto& [id, p] : PropConfig::configDic) {
            refs.emplace(p.name, "item " + std::to_string(id));
            refs.emplace(p.description, "item " + std::to_string(id) + " description");
        }
        for (const auto& [id, a] : AchievementConfig::configDic) {
            refs.emplace(a.name, "medal " + std::to_string(id));
            refs.emplace(a.description, "medal " + std::to_string(id) + " description");
        }
        for (const auto& [id, t] : TaskConfig::configDic) refs.emplace(t.name, "task " + std::to_string(id));
        for (const auto& [id, r] : RankingConfig::configDic) {
            decimal(r.name, "level " + std::to_string(id));
            refs.emplace(r.description, "level " + std::to_string(id) + " description");
        }
        for (const auto& [id, a] : AbilityConfig::configDic) decimal(a.name, "ability " + std::to_string(id));
        return refs;
    }

    template <class Map>
    static void ExpectNumberedOneToN(const Map& dic, const char* what) {
        // The count follows the walk, which is file order. With rows 1, 3, 4 the second is
        // compared with 2 and the third with 3, so one gap makes each later row fail as well; the
        // first failure is the one to look at.
        std::int32_t expected = 1;
        for (const auto& [id, row] : dic) {
            EXPECT_EQ(id, expected) << what << " rows must run 1..N in file order";
            ++expected;
        }
        // An empty table would pass the loop without a single comparison.
        EXPECT_GT(dic.Count(), 0u) << what;
    }

    TempDataDir dir;
};

TEST_F(ContentTables, EveryReferencedTextExistsTranslatedInAllFourLanguages) {
    const auto refs = ReferencedTexts();
    // With no references at all, the loop below would pass without checking anything.
    ASSERT_FALSE(refs.empty());
    for (const auto& [textId, what] : refs) {
        const StrConfigItem* row = StrConfig::configDic.Find(textId);
        // Fatal, because the next lines take addresses inside the row.
        ASSERT_NE(row, nullptr) << what << " points at missing text " << textId;
        const std::pair<const char*, const std::string*> columns[] = {
            {"en", &row->en}, {"zh", &row->zh}, {"jp", &row->jp}, {"kr", &row->kr}};
        for (const auto& [lang, text] : columns)
            EXPECT_FALSE(text->empty()) << what << ": text " << textId << " has no " << lang;
    }
}

TEST_F(ContentTables, NoLanguageColumnIsAnEnglishCopy) {
    // Applies to every row, not only the referenced ones: the screens name texts too.
    for (const auto& [id, row] : StrConfig::configDic) {
        // Rows such as "H2O" or plain numbers may read the same in all languages, so they are left
        // out of the comparison.
        if (!HasEnglishWord(row.en)) continue;
        const std::pair<const char*, const std::string*> columns[] = {
            {"zh", &row.zh}, {"jp", &row.jp}, {"kr", &row.kr}};
        // Only an exact copy of the English text fails here; empty columns are the concern of the
        // test above, and only for referenced texts.
        for (const auto& [lang, text] : columns)
            EXPECT_NE(*text, row.en) << "text " << id << " (" << row.en << ") is not translated to " << lang;
    }
}

TEST_F(ContentTables, ProfileAndRoomTablesRunFromOneWithoutGaps) {
    ExpectNumberedOneToN(AbilityConfig::configDic, "abilities");
    ExpectNumberedOneToN(AchievementConfig::configDic, "achievements");
    ExpectNumberedOneToN(RankingConfig::configDic, "levels");
}

TEST_F(ContentTables, QuestionsAreAnswerableAndCoverEveryMediaKind) {
    // These collect what occurs over the whole table, so that coverage and repeated assets can be
    // judged after the loop.
    std::set<int> kinds, categories;
    std::map<std::string, int> assetUse;
    EXPECT_GE(QuestionConfig::configDic.Count(), 60u);
    for (const auto& [id, q] : QuestionConfig::configDic) {
        const std::string what = "question " + std::to_string(id);
        // The battle compares the button index 0..3 with `answer`.
        EXPECT_TRUE(q.answer >= 0 && q.answer <= 3) << what << " answer " << q.answer;
        // A set drops repeats, so anything below four entries means that two buttons share a text
        // id.
        const std::set<int> options{q.option1, q.option2, q.option3, q.option4};
        EXPECT_EQ(options.size(), 4u) << what << ": two buttons would read the same";
        // Different ids can still carry the same words. If two of four options both read "Paris"
        // in English, `shown` has 3 entries against 4 ids and the check fails; an option whose
        // text is missing lowers the count in the same way.
        std::set<std::string> shown;
        for (int o : options)
            if (const StrConfigItem* t = StrConfig::configDic.Find(o)) shown.insert(t->en);
        EXPECT_EQ(shown.size(), options.size()) << what << ": two options have the same text";
        EXPECT_TRUE(q.showtype >= 1 && q.showtype <= 5) << what;
        // Comparing two truth values covers both directions: kind 1 with an asset fails, and so
        // does kind 3 without one.
        EXPECT_EQ(q.showtype == 1, q.assetName.empty()) << what << ": media only with a media kind";
        EXPECT_GT(q.limited, 0) << what;
        EXPECT_GT(q.total, 0) << what;
        if (!q.assetName.empty()) ++assetUse[q.assetName];
        kinds.insert(q.showtype);
        categories.insert(q.type);
    }
    // Equality with the full set demands at least one question of each kind.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_GE(categories.size(), 5u);
    for (const auto& [asset, uses] : assetUse) EXPECT_EQ(uses, 1) << asset << " shown by several questions";
}

TEST_F(ContentTables, ItemsMatchTheBattleButtonsAndEffectKinds) {
    // The buttons fire items 2, 1 and 3; item n has effect kind n (add, multiply, answer).
    struct Case {
        std::int32_t id, type;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}};
    // Items are looked up by id and not by position, so their order in the file is free and
    // further items don't disturb this test.
    for (const Case& c : cases) {
        const PropConfigItem* p = PropConfig::configDic.Find(c.id);
        ASSERT_NE(p, nullptr) << "item " << c.id;
        EXPECT_EQ(p->type, c.type) << "item " << c.id;
        EXPECT_GT(p->spend, 0) << "item " << c.id << " needs a price";
        EXPECT_FALSE(p->icon.empty()) << "item " << c.id;
        // The limits depend on the kind: multiplying by 1 changes nothing, so more than 1 is
        // needed, while adding 1 is already a gain. Type 3 has no rule for `effect` here.
        if (p->type == 2) {
            EXPECT_GT(p->effect, 1) << "a multiplier of 1 or less is no boost";
        } else if (p->type == 1) {
            EXPECT_GT(p->effect, 0) << "item " << c.id;
        }
    }
}

TEST_F(ContentTables, LevelsPayAndScoreEveryOneOfEightPlaces) {
    ASSERT_EQ(RankingConfig::configDic.Count(), 6u);
    // The start values set the limits for the first level: -1 lets its score be 0 under the strict
    // comparison, while 0 forces its fee to be positive.
    int lastScore = -1, lastFee = 0;
    for (const auto& [id, r] : RankingConfig::configDic) {
        const std::string what = "level " + std::to_string(id);
        const std::vector<std::int32_t> gold = StrUtils::GetIntArr(r.gold);
        const std::vector<std::int32_t> change = StrUtils::GetIntArr(r.count);
        // Both sizes are asserted before the loop, which indexes up to place 7.
        ASSERT_EQ(gold.size(), 8u) << what << " gold \"" << r.gold << "\"";
        ASSERT_EQ(change.size(), 8u) << what << " count \"" << r.count << "\"";
        // Each place is compared with the one above it, and ties are allowed. Score changes may go
        // below zero for the lower places, whereas gold may not; place 0 is left to the checks
        // after the loop.
        for (std::size_t i = 1; i < 8; ++i) {
            EXPECT_LE(gold[i], gold[i - 1]) << what << ": a lower place never wins more gold";
            EXPECT_LE(change[i], change[i - 1]) << what << ": a lower place never gains more score";
            EXPECT_GE(gold[i], 0) << what;
        }
        EXPECT_GT(change[0], 0) << what << ": first place gains score";
        EXPECT_GT(gold[0], r.spend) << what << ": first place wins more than the fee";
        EXPECT_GT(r.score, lastScore) << what << ": levels rise in file order";
        EXPECT_GT(r.spend, lastFee) << what << ": fees rise with the level";
        // Carried to the next round, so each level is measured against the one before it in file
        // order.
        lastScore = r.score;
        lastFee = r.spend;
        // The picture names follow from the id: level 3 must use "box3" and "room3".
        EXPECT_EQ(r.icon, "box" + std::to_string(id)) << what;
        EXPECT_EQ(r.roomIcon, "room" + std::to_string(id)) << what;
    }
    // `begin()` is the first row of the file; the row count asserted at the top ensures that there
    // is one.
    EXPECT_EQ(RankingConfig::configDic.begin()->second.score, 0) << "the first level is open to everyone";
}

TEST_F(ContentTables, TasksMedalsAndAbilitiesCoverEveryKind) {
    std::set<int> taskTypes, medalTypes, abilityTypes;
    for (const auto& [id, t] : TaskConfig::configDic) {
        taskTypes.insert(t.type);
        EXPECT_GT(t.target, 0) << "task " << id;
        EXPECT_GT(t.rewardCount, 0) << "task " << id;
    }
    for (const auto& [id, a] : AchievementConfig::configDic) {
        medalTypes.insert(a.type);
        EXPECT_GT(a.target, 0) << "medal " << id;
        EXPECT_FALSE(a.icon.empty()) << "medal " << id;
    }
    for (const auto& [id, a] : AbilityConfig::configDic) {
        abilityTypes.insert(a.type);
        // Rates (3, 4) need the slider; counts and names the number text.
        EXPECT_EQ(a.showtype == 2, a.type == 3 || a.type == 4) << "ability " << id;
    }
    // Set equality asks for two things at once: each kind occurs, and no row has a type outside
    // the list. Adding a new type means extending these sets.
    EXPECT_EQ(taskTypes, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(medalTypes, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(abilityTypes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_GE(AchievementConfig::configDic.Count(), 10u);
}

}  // namespace
