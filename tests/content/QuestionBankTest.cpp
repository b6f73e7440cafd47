// The packaged question bank as product data: big enough to replay, spread over categories,
// media kinds and answer positions, each question readable on its buttons and traceable to a
// source, and every text and media file it names present exactly once. The files are read as
// they ship (raw JSON), so a repeated key the table reader would hide is still caught.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigTestSupport.h"
#include "server/pack/QuestionPack.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Loads the question table and the text table once for the whole suite and measures them from
// several sides. Questions hold only numeric text ids, so the tests reach the words by going from
// a question through Options and Text to a row of the text map. The two static tables are filled
// before the first test and only read afterwards, so the tests don't depend on each other's order.
// Limits on counts, shares and sizes are written into the tests, so a change to the bank may have
// to be matched here.
constexpr std::array<const char*, 4> kLangs{"en", "zh", "jp", "kr"};

class QuestionBank : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, which saves parsing both tables again for each
    // test. The objects live behind static pointers and are released in TearDownTestSuite.
    static void SetUpTestSuite() {
        const std::string dir = std::string(QUIZ_ASSETS_DIR) + "/Json/";
        // A file without "datas" yields a null value here, whose size is 0, so the count of 400
        // questions fails.
        questions = new json(json::parse(ReadWholeFile(dir + "QuestionConfig.json"))["datas"]);
        const json texts = json::parse(ReadWholeFile(dir + "StrConfig.json"))["datas"];
        strings = new std::map<int, json>;
        for (const auto& row : texts) {
            const int id = row["localId"].get<int>();
            // emplace keeps the first row of an id and returns false for a later one. Plain
            // assignment would overwrite the row and hide the repeat.
            EXPECT_TRUE(strings->emplace(id, row).second) << "text id " << id << " appears twice";
        }
    }
    static void TearDownTestSuite() {
        delete questions;
        delete strings;
    }
    // An unknown id gives a shared empty object rather than a null pointer, so callers can ask
    // empty() or contains() directly and report the missing text themselves.
    static const json& Text(int id) {
        static const json none = json::object();
        auto it = strings->find(id);
        return it == strings->end() ? none : it->second;
    }
    // Index 0 holds option1 and index 3 holds option4. The row must have all four keys as numbers,
    // since reading a missing key from a const json is not allowed.
    static std::array<int, 4> Options(const json& q) {
        return {q["option1"].get<int>(), q["option2"].get<int>(), q["option3"].get<int>(), q["option4"].get<int>()};
    }
    static json* questions;
    static std::map<int, json>* strings;
};
json* QuestionBank::questions = nullptr;
std::map<int, json>* QuestionBank::strings = nullptr;

TEST_F(QuestionBank, HoldsFourHundredQuestionsInEightCategoriesOfThirty) {
    EXPECT_GE(questions->size(), 400u);
    std::map<int, int> perCategory;
    for (const auto& q : *questions) ++perCategory[q["type"].get<int>()];
    // Eight categories of 30 make only 240 questions, so the total of 400 is a separate demand.
    EXPECT_GE(perCategory.size(), 8u);
    for (const auto& [category, count] : perCategory) {
        EXPECT_GE(count, 30) << "category " << category;
        // The battle captions a category with text 80 + category.
        EXPECT_FALSE(Text(80 + category).empty()) << "category " << category << " has no caption";
    }
}

TEST_F(QuestionBank, EightyQuestionsShowMediaOfEveryKind) {
    std::map<int, int> perKind;
    for (const auto& q : *questions) ++perKind[q["showtype"].get<int>()];
    int media = 0;
    for (int kind : {2, 3, 4, 5}) {  // picture, video, animated picture, sound
        EXPECT_GE(perKind[kind], 10) << "media kind " << kind;
        media += perKind[kind];
    }
    // The minimum of 10 for each kind adds up to only 40, so this sum asks for more than the loop
    // does.
    EXPECT_GE(media, 80);
}

TEST_F(QuestionBank, RightAnswerSitsInEachPositionForAFifthToAThirdOfTheBank) {
    std::array<int, 4> at{};
    for (const auto& q : *questions) {
        const int a = q["answer"].get<int>();
        // The answer counts from 0 and becomes an array index below, so a value outside 0 to 3 has
        // to end the test before it is used.
        ASSERT_TRUE(a >= 0 && a <= 3) << "question " << q["id"];
        ++at[static_cast<std::size_t>(a)];
    }
    // A double, so that the shares below are not cut to whole numbers. In a bank of 400, each
    // position must hold between 80 and 120 right answers.
    const double n = static_cast<double>(questions->size());
    for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_GE(at[p] / n, 0.20) << "position " << p + 1;
        EXPECT_LE(at[p] / n, 0.30) << "position " << p + 1;
    }
}

TEST_F(QuestionBank, QuestionsAndOptionsReadDistinctlyInEveryLanguage) {
    std::map<std::string, std::map<std::string, int>> seen;  // language -> text -> question
    for (const auto& q : *questions) {
        const int id = q["id"].get<int>();
        for (const char* lang : kLangs) {
            const json& t = Text(q["textid"].get<int>());
            ASSERT_TRUE(t.contains(lang)) << "question " << id << " has no " << lang << " text";
            const std::string text = t[lang].get<std::string>();
            EXPECT_FALSE(text.empty()) << "question " << id << " (" << lang << ")";
            // Texts are compared within one language only, so the same word may serve in two
            // languages. On a clash, emplace leaves the earlier entry, and the message can name
            // both questions.
            auto [it, fresh] = seen[lang].emplace(text, id);
            EXPECT_TRUE(fresh) << "questions " << it->second << " and " << id << " read the same in " << lang
                               << ": " << text;
            std::set<std::string> options;
            for (int o : Options(q)) {
                const json& ot = Text(o);
                ASSERT_TRUE(ot.contains(lang)) << "question " << id << " option text " << o;
                const std::string shown = ot[lang].get<std::string>();
                EXPECT_FALSE(shown.empty()) << "question " << id << " option " << o << " (" << lang << ")";
                EXPECT_LE(pack::DisplayWidth(shown), pack::kAnswerButtonWidth)
                    << "question " << id << " option \"" << shown << "\" is wider than its button";
                options.insert(shown);
            }
            // A set drops equal strings, so fewer than four entries means that two buttons would
            // read the same, even if their text ids differ.
            EXPECT_EQ(options.size(), 4u) << "question " << id << " repeats an option in " << lang;
        }
    }
}

TEST_F(QuestionBank, EveryTextIdBelongsToOneQuestionAndIsAQuestionId) {
    std::map<int, int> owner;
    std::set<int> ids;
    for (const auto& q : *questions) {
        const int id = q["id"].get<int>();
        EXPECT_TRUE(ids.insert(id).second) << "question id " << id << " repeats";
        // The first element is the question's own text; the other four start at 0 and are filled
        // from the options by the copy below.
        std::array<int, 5> texts{q["textid"].get<int>()};
        const auto o = Options(q);
        std::copy(o.begin(), o.end(), texts.begin() + 1);
        for (int t : texts) {
            // Ids below 1000 belong to the screens.
            EXPECT_GE(t, 1000) << "question " << id;
            // The map spans all questions, and it also catches an id used twice within one
            // question: the message then names the same question twice.
            auto [it, fresh] = owner.emplace(t, id);
            EXPECT_TRUE(fresh) << "text " << t << " is used by questions " << it->second << " and " << id;
        }
    }
}

TEST_F(QuestionBank, EveryQuestionCarriesASourceNote) {
    for (const auto& q : *questions) {
        ASSERT_TRUE(q.contains("source") && q["source"].is_string()) << "question " << q["id"];
        // The size is in bytes, so a single Chinese character, three bytes in UTF-8, already
        // reaches the minimum.
        EXPECT_GE(q["source"].get<std::string>().size(), 3u) << "question " << q["id"];
    }
}

TEST_F(QuestionBank, MediaFilesArePresentOfTheirKindAndThePackageStaysSmall) {
    // Where the battle looks for each kind, and the extensions it tries.
    const std::map<int, std::pair<std::string, std::vector<std::string>>> where{
        {2, {"Texture/Topic/", {".png", ".jpg"}}},
        {3, {"Video/", {".mp4"}}},
        {4, {"Gif/", {".gif"}}},
        {5, {"Audio/question/", {".ogg", ".wav", ".mp3"}}}};
    const std::map<int, pack::MediaKind> kinds{
        {2, pack::MediaKind::image}, {3, pack::MediaKind::video}, {4, pack::MediaKind::gif}, {5, pack::MediaKind::sound}};
    for (const auto& q : *questions) {
        const int kind = q["showtype"].get<int>();
        // Kind 1 is a text question and names no file. A kind outside 1 to 5 makes where.at throw,
        // which fails the test.
        if (kind == 1) continue;
        const std::string name = q["assetName"].get<std::string>();
        // The name is cut at its first dot, so "a.b.png" gives "a"; the extension is then tried
        // from the list for the kind, not taken from the table.
        const std::string stem = name.substr(0, name.find('.'));
        const auto& [folder, exts] = where.at(kind);
        std::string found;
        for (const auto& ext : exts) {
            const fs::path p = fs::path(QUIZ_ASSETS_DIR) / (folder + stem + ext);
            if (fs::is_regular_file(p)) found = p.string();
        }
        ASSERT_FALSE(found.empty()) << "question " << q["id"] << ": no file for " << name << " under " << folder;
        EXPECT_TRUE(pack::ContentIsKind(found, kinds.at(kind))) << found << " is not of its kind";
        EXPECT_LT(fs::file_size(found), 300u * 1024) << found << " is too big for one question";
    }
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(QUIZ_ASSETS_DIR))
        if (e.is_regular_file()) total += e.file_size();
    // The sum covers every regular file below the assets folder, tables and fonts included, not
    // just the question media.
    EXPECT_LT(total, 20u * 1024 * 1024) << "packaged assets";
}

}  // namespace
