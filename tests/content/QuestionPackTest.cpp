// A host's question pack: every fault is reported at its line and column (one broken pack per
// fault), a sound pack reads the same from CSV and JSON, and a served pack becomes question and
// text tables the battle can use, under versions the clients have not seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "server/pack/QuestionPack.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes small packs into a temporary folder, reads them back with pack::Read and compares the
// problems or questions found. The media files are stubs of a few bytes, enough for the kind
// checks these tests make. Faults are tried in both formats, then a valid pack is compared across
// CSV and JSON, and finally it is turned into tables and held against the packaged bank. Expected
// positions are literal numbers, so adding a line to the shared header or shifting the indentation
// of a JSON text moves them.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string kGif = "GIF89a\x01\x00\x01\x00";

// Gives each test its own folder, with the pack and its media in a "pack" subfolder and one
// picture beside it. That outer picture is the target for media names that try to leave the pack's
// folder.
class PackFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps test processes that run at the same time from sharing, and then
        // deleting, one folder.
        dir = fs::temp_directory_path() / ("quiz-pack-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir / "pack");
        Write("pack/flag.png", kPng);
        Write("pack/spin.gif", kGif);
        Write("pack/fake.png", kGif);  // a picture name over an animation's bytes
        Write("secret.png", kPng);     // beside the pack's folder, not in it
        // The link's own name is a plain file name inside the pack, so looking for ".." in the
        // name would not reveal that its target lies outside.
        fs::create_symlink(dir / "secret.png", dir / "pack" / "link.png");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& bytes) const {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before anything reads it.
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    // Puts the pack next to the media written by SetUp, so a row can name flag.png or spin.gif
    // directly.
    pack::Pack ReadText(const std::string& name, const std::string& text) const {
        Write("pack/" + name, text);
        return pack::Read((dir / "pack" / name).string());
    }
    fs::path dir;
};

const char* kHeader =
    "# a comment line first, so line numbers are not row numbers\n"
    "category,question_en,option1_en,option2_en,option3_en,option4_en,question_zh,option1_zh,option2_zh,"
    "option3_zh,option4_zh,right,time,media,source\n";
// The right answer counts from 1 here, so 2 means Japan.
const char* kGoodRow = "4,Which flag is this?,France,Japan,Italy,Peru,这是哪国国旗？,法国,日本,意大利,秘鲁,2,12,flag.png,atlas\n";

TEST_F(PackFolder, EachFaultIsReportedAtItsLineAndColumn) {
    struct Case {
        const char* fault;
        std::string row;  // the third line of the pack
        // For CSV this is the number of the field, counted from 1, not a character position: the
        // second English option is column 4.
        int column;
        const char* says;
    } cases[] = {
        {"missing option", "4,Q?,France,,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,,atlas", 4, "option 2 (en) is missing"},
        {"right answer out of range", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,5,12,,atlas", 12,
         "out of range 1..4"},
        {"right answer not a number", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,two,12,,atlas", 12,
         "out of range 1..4"},
        {"media missing", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,gone.png,atlas", 14,
         "'gone.png' is missing"},
        {"media of the wrong kind", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,fake.png,atlas", 14,
         "is not a picture file"},
        {"media of no kind", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,notes.txt,atlas", 14,
         "is not a picture"},
        {"media path leaving the folder", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,../secret.png,atlas",
         14, "must be a file name in the pack's folder"},
        {"media link leaving the folder", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,link.png,atlas", 14,
         "leads out of the pack's folder"},
        {"empty language column", "4,Q?,France,Japan,Italy,Peru,,法国,日本,意大利,秘鲁,2,12,,atlas", 7,
         "the zh column of the question is empty"},
        {"text wider than a button",
         "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,中华人民共和国国旗与国徽的历史与设计演变过程,2,12,,atlas", 11,
         "longer than an answer button shows"},
        {"unknown category", "Astrology,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,12,,atlas", 1,
         "unknown category"},
        {"time out of range", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2,0,,atlas", 13, "time '0'"},
        {"repeated option", "4,Q?,France,Japan,France,Peru,问？,法国,日本,意大利,秘鲁,2,12,,atlas", 5,
         "reads the same as option 1"},
        {"short row", "4,Q?,France,Japan,Italy,Peru,问？,法国,日本,意大利,秘鲁,2", 13, "expected 15 columns, found 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const pack::Pack p = ReadText("broken.csv", std::string(kHeader) + kGoodRow + c.row + "\n");
        // Exactly one problem is expected, so each row must be sound apart from its own fault, and
        // one fault must not raise follow-up reports.
        ASSERT_EQ(p.problems.size(), 1u) << pack::Describe(p);
        EXPECT_EQ(p.problems[0].line, 4);
        EXPECT_EQ(p.problems[0].column, c.column);
        EXPECT_NE(p.problems[0].text.find(c.says), std::string::npos) << p.problems[0].text;
    }
}

TEST_F(PackFolder, EveryProblemOfAPackIsListedInFileOrder) {
    const pack::Pack p = ReadText(
        "many.csv", std::string(kHeader) + "9,Q?,,b,c,d,问？,甲,乙,丙,丁,0,12,,x\n" + kGoodRow + "4,Q2?,a,b,c,d,,甲,乙,丙,丁,1,,,\n");
    ASSERT_EQ(p.problems.size(), 4u) << pack::Describe(p);
    EXPECT_EQ(p.problems[0].line, 3);
    EXPECT_EQ(p.problems[0].column, 1);
    EXPECT_EQ(p.problems[1].column, 3);
    EXPECT_EQ(p.problems[2].column, 12);
    EXPECT_EQ(p.problems[3].line, 5);
    // Describe writes file, line and column joined by colons.
    EXPECT_NE(pack::Describe(p).find("many.csv:5:7: "), std::string::npos) << pack::Describe(p);
}

TEST_F(PackFolder, JsonFaultsPointAtTheirField) {
    const pack::Pack p = ReadText("broken.json", R"({"questions": [
  {"category": 2, "question": {"en": "Q?"},
   "options": [{"en": "a"}, {"en": "b"}, {"en": "c"}, {"en": "d"}], "right": 1},
  {"category": 2, "question": {"en": "Q2?"},
   "options": [{"en": "a"}, {"en": ""}, {"en": "c"}, {"en": "d"}],
   "right": 7, "media": "spin.gif"}
]})");
    ASSERT_EQ(p.problems.size(), 2u) << pack::Describe(p);
    EXPECT_EQ(p.problems[0].line, 5);
    // JSON columns count characters within the line, unlike the field numbers of CSV.
    EXPECT_EQ(p.problems[0].column, 30);  // the "en" of the second option
    EXPECT_NE(p.problems[0].text.find("option 2 (en) is missing"), std::string::npos);
    EXPECT_EQ(p.problems[1].line, 6);
    EXPECT_EQ(p.problems[1].column, 4);  // "right"

    const pack::Pack bad = ReadText("syntax.json", "{\"questions\": [\n  {\"category\": 2,,}\n]}");
    // The doubled comma leaves no document to examine, so the syntax error is the single problem.
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0].line, 2);
    EXPECT_NE(bad.problems[0].text.find("not valid JSON"), std::string::npos);
}

TEST_F(PackFolder, TheSamePackReadsAlikeFromCsvAndJson) {
    // The second row exercises CSV quoting: a comma inside quotes, doubled quotes that stand for
    // one, and a line break within a field.
    const pack::Pack csv = ReadText(
        "good.csv", std::string(kHeader) + kGoodRow + "Science,\"Two, with a comma\",\"a \"\"b\"\"\",b,c,d,"
                                                      "\"两行\n的问题\",甲,乙,丙,丁,4,,spin.gif,\n");
    const pack::Pack js = ReadText("good.json", R"({"questions": [
  {"category": 4, "question": {"en": "Which flag is this?", "zh": "这是哪国国旗？"},
   "options": [{"en": "France", "zh": "法国"}, {"en": "Japan", "zh": "日本"},
               {"en": "Italy", "zh": "意大利"}, {"en": "Peru", "zh": "秘鲁"}],
   "right": 2, "time": 12, "media": "flag.png", "source": "atlas"},
  {"category": "science", "question": {"en": "Two, with a comma", "zh": "两行\n的问题"},
   "options": [{"en": "a \"b\"", "zh": "甲"}, {"en": "b", "zh": "乙"}, {"en": "c", "zh": "丙"}, {"en": "d", "zh": "丁"}],
   "right": 4, "media": "spin.gif"}
]})");
    for (const pack::Pack* p : {&csv, &js}) {
        SCOPED_TRACE(p->file);
        ASSERT_TRUE(p->problems.empty()) << pack::Describe(*p);
        ASSERT_EQ(p->questions.size(), 2u);
        // The order is en, zh, jp, kr, and text[0] and text[1] below follow it.
        EXPECT_EQ(p->languages, (std::array<bool, 4>{true, true, false, false}));
        const pack::Question& q = p->questions[1];
        // The CSV says "Science" and the JSON "science"; both must give the same category number.
        EXPECT_EQ(q.category, 2);
        EXPECT_EQ(q.text[0], "Two, with a comma");
        EXPECT_EQ(q.text[1], "两行\n的问题");
        EXPECT_EQ(q.options[0][0], "a \"b\"");
        EXPECT_EQ(q.right, 4);
        // Neither format gives a time for this question, so the default applies.
        EXPECT_EQ(q.seconds, pack::kDefaultSeconds);
        EXPECT_EQ(q.kind, pack::MediaKind::gif);
        EXPECT_EQ(p->questions[0].kind, pack::MediaKind::image);
        EXPECT_EQ(p->questions[0].seconds, 12);
    }
    EXPECT_EQ(csv.questions[1].line, 4);
}

TEST_F(PackFolder, TheWrittenExamplesPassTheirOwnCheck) {
    for (const char* name : {"example.csv", "example.json"}) {
        // Each example is read in the fixture's folder, so it must pass with only the media that
        // SetUp put there.
        const pack::Pack p = ReadText(name, pack::Example(name));
        EXPECT_TRUE(p.problems.empty()) << name << "\n" << pack::Describe(p);
        EXPECT_EQ(p.questions.size(), 2u) << name;
    }
}

TEST_F(PackFolder, AServedPackReplacesOrJoinsTheBankUnderNewVersions) {
    const pack::Pack p = ReadText("good.csv", std::string(kHeader) + kGoodRow);
    ASSERT_TRUE(p.problems.empty()) << pack::Describe(p);
    const json bankQ = json::parse(std::ifstream(std::string(QUIZ_ASSETS_DIR) + "/Json/QuestionConfig.json"));
    const json bankS = json::parse(std::ifstream(std::string(QUIZ_ASSETS_DIR) + "/Json/StrConfig.json"));

    for (pack::Mode mode : {pack::Mode::replace, pack::Mode::add}) {
        SCOPED_TRACE(mode == pack::Mode::add ? "add" : "replace");
        pack::ServedTables t;
        // A value in the result means failure, so an empty one is wanted here.
        ASSERT_FALSE(pack::BuildTables(p, QUIZ_ASSETS_DIR, mode, "http://10.0.0.5:8080/pack/media/", t).has_value());
        const json q = json::parse(t.questionConfig);
        const json s = json::parse(t.strConfig);
        EXPECT_NE(q["version"], bankQ["version"]);
        EXPECT_NE(s["version"], bankS["version"]);
        // The pack holds one question: replace leaves a table of 1 row, and add gives the bank's
        // rows plus 1.
        const std::size_t expected = (mode == pack::Mode::add ? bankQ["datas"].size() : 0) + 1;
        ASSERT_EQ(q["datas"].size(), expected);
        // The pack's question comes after the bank's rows in add mode, so the last row is the
        // right one in both modes.
        const json& row = q["datas"].back();
        // The pack counts the right answer from 1 and the table from 0, so 2 becomes 1.
        EXPECT_EQ(row["answer"], 1);  // the second button
        EXPECT_EQ(row["showtype"], 2);
        EXPECT_EQ(row["limited"], 12);
        EXPECT_EQ(row["assetName"], "http://10.0.0.5:8080/pack/media/flag.png");
        EXPECT_FALSE(row.contains("source")) << "a host's notes stay on the host";
        std::set<int> ids, textIds;
        // In add mode this runs over the bank's ids as well, so a new id that collides with an
        // existing one is caught.
        for (const auto& r : q["datas"]) EXPECT_TRUE(ids.insert(r["id"].get<int>()).second) << r["id"];
        std::map<int, json> texts;
        for (const auto& r : s["datas"]) EXPECT_TRUE(texts.emplace(r["localId"].get<int>(), r).second) << r["localId"];
        // Checked in both modes: replacing the questions must not remove the texts that the
        // screens use.
        EXPECT_TRUE(texts.count(81)) << "screen texts stay";
        const json& question = texts.at(row["textid"].get<int>());
        EXPECT_EQ(question["en"], "Which flag is this?");
        EXPECT_EQ(question["zh"], "这是哪国国旗？");
        EXPECT_EQ(question["jp"], "Which flag is this?") << "a language the pack lacks shows its first";
        EXPECT_EQ(texts.at(row["option2"].get<int>())["kr"], "Japan");
        EXPECT_GE(row["textid"].get<int>(), 1000);
    }
}

}  // namespace
