/*
 * Drives the ConfigManager start-up step by step on one thread: the callback of a request is
 * parked until the test answers it, and posted actions wait until the test runs a frame. Server
 * versions come from a map, local ones from the preferences and saved tables from a temporary
 * folder, so a test first decides which tables are out of date. It then calls Init, alternates
 * Answer and Frame while tables are fetched, and uses RunReads to let the file reads finish before
 * it checks requests, files, errors and callback counts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "app/Logger.h"
#include "config/ConfigManager.h"
#include "config/GuiConfig.h"
#include "config/QuestionConfig.h"
#include "config/StrConfig.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

// This array and the next two are parallel: index i means the same table in all three, and the
// order is the one in which tables are requested. A new table needs an entry in each, at the same
// position, and a change to the loops that count to 7.
const char* kResNames[] = {"localinfo", "questions", "achievement", "prop", "mission", "ranking", "ability"};
const char* kServerTables[] = {"StrConfig",  "QuestionConfig", "AchievementConfig", "PropConfig",
                               "TaskConfig", "RankingConfig",  "AbilityConfig"};
const char* kVersionFields[] = {"localinfoVersion", "questionVersion", "achievementVersion", "propVersion",
                                "missionVersion",   "rankingVersion",  "abilityVersion"};

// Both arguments are pasted in as raw JSON, so the caller picks their types: code 0 gives a number
// and "\"0\"" a string, and a table starting with { becomes an object, while one in escaped quotes
// becomes a string.
std::string Envelope(const std::string& code, const std::string& table) {
    return R"({"code":)" + code + R"(,"msg":"","data":)" + table + "}";
}

// The player service and the main thread, played by the test: requests wait for an answer,
// posted actions run when the test advances a frame.
class ConfigManagerLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        ConfigManager& cm = ConfigManager::Ins();
        cm.userLocalConfig = false;
        cm.offlineRun = false;
        cm.HttpGet = [this](const std::string& path, ConfigManager::HttpDone done) {
            requests.push_back(path);
            pending.push_back(std::move(done));
        };
        cm.PostMain = [this](std::function<void()> action) { posted.push_back(std::move(action)); };
        // A field that is not in the map reads as an empty string, which stands for a server
        // without a version record.
        cm.VersionField = [this](const std::string& field) {
            auto it = versions.find(field);
            return it == versions.end() ? std::string() : it->second;
        };
        // The retry is kept instead of run, so a test can first check that nothing goes on by
        // itself and then call lastRetry.
        cm.OnLoadError = [this](const std::string& text, std::function<void()> retry) {
            errors.push_back(text);
            lastRetry = std::move(retry);
        };
    }
    void TearDown() override {
        // Leave no read of this test's files to be finished by the next one.
        WaitFor([] {
            Engine::Ins().RunFrame(0.016f);  // delivers finished web requests
            return WebRequest::Pending() == 0;
        });
    }
    // One frame: the actions posted so far run; what they post waits for the next frame.
    void Frame() {
        std::deque<std::function<void()>> now;
        // Swapping empties posted before the actions run, so an action may post another without
        // changing the deque being walked.
        now.swap(posted);
        for (auto& a : now) a();
    }
    // Answers the oldest request. The callback is moved out and its slot erased before the call,
    // since it may lead to a new request that appends to pending and moves the vector's storage.
    void Answer(const std::optional<std::string>& reply) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(reply);
    }
    // Every server table up to date: copy present, local version equal to the server's.
    void AllUpToDate(const std::string& version) {
        for (int i = 0; i < 7; ++i) {
            versions[kVersionFields[i]] = version;
            PlayerPrefs::SetString(kServerTables[i], version);
            WriteWholeFile(ConfigManager::DownloadedPath(kServerTables[i]), "{}");
        }
    }
    // The "version" of a packaged table file.
    static std::string PackagedVersion(const char* table) {
        return nlohmann::json::parse(ReadWholeFile(ConfigManager::PackagedPath(table))).at("version");
    }
    // Every server table up to date at the version its packaged file carries.
    void AllUpToDateAsPackaged() {
        for (int i = 0; i < 7; ++i) {
            const std::string version = PackagedVersion(kServerTables[i]);
            versions[kVersionFields[i]] = version;
            PlayerPrefs::SetString(kServerTables[i], version);
            WriteWholeFile(ConfigManager::DownloadedPath(kServerTables[i]), "{}");
        }
    }
    // The ASSERT leaves only this helper when the wait times out; the calling test goes on to its
    // own checks.
    void RunReads() {
        ASSERT_TRUE(WaitFor([] {
            Engine::Ins().RunFrame(0.016f);  // delivers finished web requests
            return WebRequest::Pending() == 0;
        }));
    }

    // As a fixture member the folder is created before SetUp and removed after TearDown, so reads
    // that TearDown waits for still find their files.
    TempDataDir dir;
    std::vector<std::string> requests;
    std::vector<ConfigManager::HttpDone> pending;
    std::deque<std::function<void()>> posted;
    std::map<std::string, std::string> versions;
    std::vector<std::string> errors;
    std::function<void()> lastRetry;
};

// With no copies and no stored versions all seven tables are out of date. Each pass of the loop
// checks one round: request i + 1 is out, the answer is saved at once, the count stays the same
// until Frame, and the next pass sees it grow by one.
TEST_F(ConfigManagerLoop, FirstStartFetchesSevenTablesInOrderEachAfterThePreviousWasSaved) {
    for (const char* f : kVersionFields) versions[f] = "1";
    ConfigManager::Ins().Init([] {});
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(requests.back(), std::string("/res/") + kResNames[i]);
        const std::string table = R"({"version":"1","datas":[{"id":)" + std::to_string(i + 1) + "}]}";
        // The table goes in as a JSON string, so the saved file must hold exactly that text plus a
        // newline.
        Answer(nlohmann::json{{"code", 0}, {"msg", ""}, {"data", table}}.dump());
        // Saved before the loop goes on, and the next request waits for the next frame.
        EXPECT_EQ(ReadWholeFile(ConfigManager::DownloadedPath(kServerTables[i])), table + "\n");
        EXPECT_EQ(requests.size(), static_cast<std::size_t>(i + 1));
        Frame();
    }
    EXPECT_EQ(requests.size(), 7u);  // GuiConfig is never requested
    EXPECT_TRUE(ConfigManager::Ins().jsons.empty());
    EXPECT_EQ(ConfigManager::Ins().loadCount, 8);  // all eight reads started before any finished
}

// Two tables are out of date, so both kinds of trace occur: the StrConfig trace goes on with the
// table's opening brace, while the QuestionConfig one goes on with a parenthesis and must not
// contain the "answer" key found in the reply.
TEST_F(ConfigManagerLoop, TableRepliesAreTracesAndTheAnswerKeyIsNeverLogged) {
    AllUpToDate("1");
    versions["localinfoVersion"] = "2";
    versions["questionVersion"] = "2";
    LogCapture log;
    ConfigManager::Ins().Init([] {});
    Answer(Envelope("0", R"({"version":"2","datas":[{"id":1,"localId":1,"en":"Play"}]})"));
    Frame();
    Answer(Envelope("0", R"({"version":"2","datas":[{"id":1,"answer":3,"textid":1001}]})"));
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("\"answer\""), std::string::npos) << line.text;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.text.rfind("StrConfig::", 0) == 0 || line.text.rfind("QuestionConfig::", 0) == 0) {
            EXPECT_EQ(line.level, LogLevel::Debug) << line.text;  // normal start-up, not an error
        }
    }
    EXPECT_TRUE(log.Has("StrConfig::{"));
    EXPECT_TRUE(log.Has("QuestionConfig::("));
}

// The first reply carries its table as a string, which is saved as it stands with version before
// datas. The second carries an object, which is written out again by nlohmann::json; its objects
// sort their keys, so datas comes first. Both files get a trailing newline. The first reply also
// has its code as the string "0", which must count as success just like the number.
TEST_F(ConfigManagerLoop, StringDataIsSavedAsTheTextAndObjectDataAsItsJson) {
    AllUpToDate("1");
    versions["localinfoVersion"] = "2";
    versions["questionVersion"] = "2";
    ConfigManager::Ins().Init([] {});
    Answer(Envelope("\"0\"", R"("{\"version\":\"2\",\"datas\":[]}")"));
    EXPECT_EQ(ReadWholeFile(ConfigManager::DownloadedPath("StrConfig")),
              "{\"version\":\"2\",\"datas\":[]}\n");
    Frame();
    Answer(Envelope("0", R"({"version":"2","datas":[{"id":1}]})"));
    EXPECT_EQ(ReadWholeFile(ConfigManager::DownloadedPath("QuestionConfig")),
              "{\"datas\":[{\"id\":1}],\"version\":\"2\"}\n");
}

// The cases amount to one rule: a table is requested when its copy is missing or when the local
// version differs from the server's, with an unset version on either side counting as empty. So
// local "2" against no record is a difference, no local version against no record is not, and
// local "4" against server "3" is requested although the server's is lower.
TEST_F(ConfigManagerLoop, WhichTablesAreRequested) {
    const struct {
        const char* what;
        bool copy;
        const char* local;  // null: no preference key
        const char* server;
        bool requested;
    } cases[] = {
        {"same version, copy present", true, "3", "3", false},
        {"copy present, no local version", true, nullptr, "3", true},
        {"no version record, copy present, no local version", true, nullptr, "", false},
        {"no version record, copy missing", false, nullptr, "", true},
        {"no version record, local version set", true, "2", "", true},
        {"server version lower than the local one", true, "4", "3", true},
        {"same version but the copy is missing", false, "3", "3", true},
    };
    for (const auto& c : cases) {
        // Puts the other six tables at equal versions again, so a request can only come from
        // StrConfig.
        AllUpToDate("9");
        requests.clear();
        pending.clear();
        versions["localinfoVersion"] = c.server;
        if (c.local)
            PlayerPrefs::SetString("StrConfig", c.local);
        else
            PlayerPrefs::DeleteKey("StrConfig");
        if (!c.copy) std::filesystem::remove(ConfigManager::DownloadedPath("StrConfig"));
        ConfigManager::Ins().Init([] {});
        if (c.requested) {
            ASSERT_EQ(requests.size(), 1u) << c.what;
            EXPECT_EQ(requests[0], "/res/localinfo") << c.what;
        } else {
            EXPECT_TRUE(requests.empty()) << c.what;
        }
        // Where nothing was requested, Init has gone straight on to the reads; they must finish
        // before the next case rewrites the files and calls Init again.
        RunReads();
    }
}

// A well-formed reply with a code other than 0, be it the number 1 or the string "500", is not
// reported as an error. The same table is requested again, but only once a frame has run, and the
// existing copy stays as it was until a good reply arrives.
TEST_F(ConfigManagerLoop, RefusedTableIsAskedAgainNextFrame) {
    AllUpToDate("1");
    versions["propVersion"] = "2";
    WriteWholeFile(ConfigManager::DownloadedPath("PropConfig"), "old");
    ConfigManager::Ins().Init([] {});
    ASSERT_EQ(requests, (std::vector<std::string>{"/res/prop"}));
    Answer(Envelope("1", "null"));
    EXPECT_EQ(requests.size(), 1u);
    Frame();
    Answer(Envelope("\"500\"", "null"));
    Frame();
    EXPECT_EQ(requests, (std::vector<std::string>{"/res/prop", "/res/prop", "/res/prop"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadWholeFile(ConfigManager::DownloadedPath("PropConfig")), "old");
}

// Unlike a refusal, a reply that cannot be used at all must not be repeated automatically. A reply
// with code 0 but no data belongs here too. The old copy must survive in each case.
TEST_F(ConfigManagerLoop, UnusableAnswerStopsWithAnErrorNamingTheTableAndRetryAsksAgain) {
    const struct {
        const char* what;
        std::optional<std::string> reply;
    } cases[] = {
        {"transport failure", std::nullopt},
        {"not JSON", std::string("<html>busy</html>")},
        {"not an object", std::string("[1]")},
        {"no data", std::string(R"({"code":0,"msg":""})")},
    };
    for (const auto& c : cases) {
        AllUpToDate("1");
        versions["missionVersion"] = "2";
        WriteWholeFile(ConfigManager::DownloadedPath("TaskConfig"), "old copy");
        requests.clear();
        pending.clear();
        errors.clear();
        ConfigManager::Ins().Init([] {});
        Answer(c.reply);
        Frame();
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("TaskConfig"), std::string::npos) << c.what << ": " << errors[0];
        EXPECT_EQ(requests.size(), 1u) << c.what;  // the loop does not go on by itself
        EXPECT_EQ(ReadWholeFile(ConfigManager::DownloadedPath("TaskConfig")), "old copy") << c.what;
        // The retry sends its request directly; no frame is needed in between.
        lastRetry();
        EXPECT_EQ(requests, (std::vector<std::string>{"/res/mission", "/res/mission"})) << c.what;
        pending.clear();
    }
}

TEST_F(ConfigManagerLoop, StarterTablesLoadAndLoadCallbackRunsOnce) {
    // Packaged tables, nothing to download (no version record, copies present, no local versions).
    for (const char* t : kServerTables) {
        PlayerPrefs::DeleteKey(t);
        WriteWholeFile(ConfigManager::DownloadedPath(t), "not a table");
    }
    // Makes the reads take the packaged files. The saved copies hold "not a table", so a read from
    // the data folder would show up as an error.
    ConfigManager::Ins().userLocalConfig = true;
    int calls = 0;
    // The screen text is checked below, so lines left by earlier tests have to go first.
    Logger::Clear();
    ConfigManager::Ins().Init([&] { ++calls; });
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(ConfigManager::Ins().loadCount, 8);
    RunReads();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ConfigManager::Ins().loadCount, 0);
    // The text after << is evaluated only when the expectation fails, so errors[0] is not touched
    // while the vector is empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_NE(StrConfig::Get(76), nullptr);
    EXPECT_NE(GuiConfig::Get(1017), nullptr);
    // The preference was deleted above, so this value can only have been stored by the load, from
    // the table's own version.
    EXPECT_EQ(PlayerPrefs::GetString("StrConfig"), PackagedVersion("StrConfig"));
    const std::string screen = Logger::Text();
    EXPECT_NE(screen.find("\nReadjson:StrConfig.json   www--"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\nReadjson:AbilityConfig.json   www--0"), std::string::npos) << screen;
    // ConfigManager is one object shared by all tests, so the flag is set back here.
    ConfigManager::Ins().userLocalConfig = false;
}

// The versions agree and the copies exist, so nothing is downloaded and the damage is found only
// when the files are read: id 1 appears twice in QuestionConfig. The load callback is held back,
// the retry requests that one table although its version still matches, and the callback given to
// the first Init then runs once.
TEST_F(ConfigManagerLoop, DamagedCopyStopsStartUpAndRetryFetchesItAnew) {
    AllUpToDateAsPackaged();
    // Valid copies of every server table but QuestionConfig, whose copy repeats a key.
    for (const char* t : kServerTables) {
        std::string packaged = ReadWholeFile(ConfigManager::PackagedPath(t));
        WriteWholeFile(ConfigManager::DownloadedPath(t), packaged);
    }
    WriteWholeFile(ConfigManager::DownloadedPath("QuestionConfig"),
                   R"({"version":"1","datas":[{"id":1},{"id":1}]})");
    int calls = 0;
    ConfigManager::Ins().Init([&] { ++calls; });
    EXPECT_TRUE(requests.empty());
    RunReads();
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("QuestionConfig"), std::string::npos) << errors[0];
    lastRetry();
    ASSERT_EQ(requests, (std::vector<std::string>{"/res/questions"}));
    Answer(Envelope("0", ReadWholeFile(ConfigManager::PackagedPath("QuestionConfig"))));
    Frame();
    RunReads();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors.size(), 1u);
}

// An incomplete text table is valid, so it leads to log lines and not to a load error.
TEST_F(ConfigManagerLoop, TextTableWithoutTheCoreTextsStartsAndSaysWhatIsMissing) {
    AllUpToDate("1");
    for (const char* t : kServerTables)
        WriteWholeFile(ConfigManager::DownloadedPath(t), ReadWholeFile(ConfigManager::PackagedPath(t)));
    // The row has id 1 and localId 76, and text 76 must not be reported as missing: the check for
    // the core texts goes by localId.
    WriteWholeFile(ConfigManager::DownloadedPath("StrConfig"),
                   R"({"version":"1","datas":[{"id":1,"localId":76,"en":"Quit?"}]})");
    int calls = 0;
    LogCapture log;
    ConfigManager::Ins().Init([&] { ++calls; });
    RunReads();
    // A retry would fetch the same table: start with what is there instead.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(log.Has("StrConfig lacks the text 77"));
    EXPECT_FALSE(log.Has("lacks the text 76"));
}

// userLocalConfig changes where tables are read from, not whether they are fetched: an outdated
// ranking table is still requested.
TEST_F(ConfigManagerLoop, PackagedReadsStillDownload) {
    AllUpToDate("1");
    versions["rankingVersion"] = "2";
    ConfigManager::Ins().userLocalConfig = true;
    ConfigManager::Ins().Init([] {});
    EXPECT_EQ(requests, (std::vector<std::string>{"/res/ranking"}));
    ConfigManager::Ins().userLocalConfig = false;
}

TEST_F(ConfigManagerLoop, OfflineFirstStartReadsThePackagedTablesWithoutCopyingThem) {
    // Fresh data folder, no version record: without the stand-ins every table would be requested.
    for (const char* t : kServerTables) {
        PlayerPrefs::DeleteKey(t);
        std::filesystem::remove(ConfigManager::DownloadedPath(t));
    }
    // PropConfig is the one table with a real copy, which gives the check at the end a file that
    // must exist beside six that must not.
    WriteWholeFile(ConfigManager::DownloadedPath("PropConfig"),
                   ReadWholeFile(ConfigManager::PackagedPath("PropConfig")));
    ConfigManager::Ins().offlineRun = true;
    // Has to come before Init, which decides there which tables to request.
    ConfigManager::Ins().SeedMissingCopies();
    int calls = 0;
    ConfigManager::Ins().Init([&] { ++calls; });
    EXPECT_TRUE(requests.empty());
    RunReads();
    ConfigManager::Ins().offlineRun = false;
    // The missing copies do not exist, so only the packaged tables can have been read.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(errors.empty());
    // Seeding must not write files: a packaged table saved as a copy would later pass for a
    // downloaded one.
    for (const char* t : kServerTables)
        EXPECT_EQ(std::filesystem::exists(ConfigManager::DownloadedPath(t)), std::string(t) == "PropConfig")
            << t;

    // Online, a missing copy is requested again as before.
    ConfigManager::Ins().Init([] {});
    EXPECT_FALSE(requests.empty());
}

// The stored "1" differs from the empty server record, which online is enough for a request. In an
// offline run after seeding it must not lead to one, as no answer would ever come.
TEST_F(ConfigManagerLoop, OfflineRunNeverRequestsATableItHasACopyOf) {
    // A previous start stored versions; offline there is no record and no service.
    for (const char* t : kServerTables) PlayerPrefs::SetString(t, "1");
    std::filesystem::remove(ConfigManager::DownloadedPath("TaskConfig"));
    ConfigManager::Ins().offlineRun = true;
    ConfigManager::Ins().SeedMissingCopies();
    ConfigManager::Ins().Init([] {});
    EXPECT_TRUE(requests.empty());
    ConfigManager::Ins().offlineRun = false;
    RunReads();
}

// GuiConfig has neither a version field nor a resource name, and gets the same empty string as the
// unknown name "Other".
TEST_F(ConfigManagerLoop, VersionAndResourceNames) {
    versions["questionVersion"] = "12";
    EXPECT_EQ(ConfigManager::Ins().GetVersion("QuestionConfig"), "12");
    EXPECT_EQ(ConfigManager::Ins().GetVersion("GuiConfig"), "");
    EXPECT_EQ(ConfigManager::GetResName("AbilityConfig"), "ability");
    EXPECT_EQ(ConfigManager::GetResName("GuiConfig"), "");
    EXPECT_EQ(ConfigManager::GetResName("Other"), "");
}

}  // namespace
