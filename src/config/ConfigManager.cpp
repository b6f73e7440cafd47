/*
 * Brings the game's tables up to date and loads them before start-up goes on. Init queues the
 * table names, and LoadJson walks the queue, downloading one outdated table at a time.
 * OnTableReply saves each answer on the HTTP worker and posts back to the main thread to continue.
 * Once the queue is empty, ParseAll starts every table; Readjson reads and parses a file, and the
 * last load to finish checks the required rows and runs LoadCallback. Each Init raises
 * generation_, and callbacks carrying an older number drop out.
 */
#include "config/ConfigManager.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

#include "app/Logger.h"
#include "app/PostToMain.h"
#include "app/StartupServices.h"
#include "config/AbilityConfig.h"
#include "config/AchievementConfig.h"
#include "config/GuiConfig.h"
#include "config/PropConfig.h"
#include "config/QuestionConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "config/TaskConfig.h"
#include "engine/DebugLog.h"
#include "engine/PlayerPrefs.h"
#include "net/http/HTTP.h"
#include "ui/framework/ViewDef.h"
#include "update/PathUtils.h"
#include "update/UpdateManager.h"
#include "update/WWWEngine.h"

namespace fs = std::filesystem;

namespace {

// The player's words for a table that cannot be had (the start-up's own texts).
constexpr std::int32_t kTextDownloadFailed = 457;
constexpr std::int32_t kTextReadOnlyData = 458;
// The same number as StartupTextId::kDataDamaged; the two constants above also have counterparts
// there, so change them together.
constexpr std::int32_t kTextDataDamaged = 461;

// `name` serves several purposes: the file name without its extension, the PlayerPrefs key of the
// stored version and the argument to `init`.
struct TableInfo {
    const char* name;
    const char* resName;       // empty: never downloaded
    const char* versionField;  // field of the version record
    void (*init)(const std::string& name);
};

// Processing order: GuiConfig first, then the server tables.
const TableInfo kTables[] = {
    {"GuiConfig", "", "", &GuiConfig::Init},
    {"StrConfig", "localinfo", "localinfoVersion", &StrConfig::Init},
    {"QuestionConfig", "questions", "questionVersion", &QuestionConfig::Init},
    {"AchievementConfig", "achievement", "achievementVersion", &AchievementConfig::Init},
    {"PropConfig", "prop", "propVersion", &PropConfig::Init},
    {"TaskConfig", "mission", "missionVersion", &TaskConfig::Init},
    {"RankingConfig", "ranking", "rankingVersion", &RankingConfig::Init},
    {"AbilityConfig", "ability", "abilityVersion", &AbilityConfig::Init},
};

// Null for an unknown name, which GetVersion and GetResName turn into an empty string.
const TableInfo* FindTable(const std::string& name) {
    for (const TableInfo& t : kTables)
        if (name == t.name) return &t;
    return nullptr;
}

std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The table text of a player-service answer: the `data` string itself, or the JSON text of
// any other `data`. Empty optional when the answer is not an envelope with code "0" and data;
// `refused` tells a well-formed refusal (another code) from an unusable answer.
std::optional<std::string> TableTextOf(const std::string& reply, bool& refused, std::string& why) {
    refused = false;
    nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "the answer is not a JSON object";
        return std::nullopt;
    }
    auto code = doc.find("code");
    std::string codeText;
    // Accepts the code as text or number: "0" and 0 both end up as the text 0. Without a `code`
    // member the text stays empty, which counts as a refusal below.
    if (code != doc.end()) codeText = code->is_string() ? code->get<std::string>() : code->dump();
    if (codeText != "0") {
        refused = true;
        why = "code " + codeText;
        return std::nullopt;
    }
    auto data = doc.find("data");
    if (data == doc.end() || data->is_null()) {
        why = "the answer has no data";
        return std::nullopt;
    }
    // Text is returned without its JSON quotes, so a `data` of "[1]" and a `data` of [1] both give
    // [1].
    return data->is_string() ? data->get<std::string>() : data->dump();
}

}  // namespace

// Fills the three callable members through which the loading code reaches the network, the main
// thread and the version record.
ConfigManager::ConfigManager() {
    HttpGet = [](const std::string& path, HttpDone done) { HTTP::Ins().HttpAsyncGet(path, std::move(done)); };
    PostMain = [](std::function<void()> action) { PostToMain(std::move(action)); };
    VersionField = [](const std::string& field) -> std::string {
        auto record = UpdateManager::Ins().verData();
        // Until a record has arrived the version is empty, and LoadJson compares that like any
        // other version.
        if (!record || !record->data) return {};
        return record->data->Field(field);
    };
}

const std::vector<std::string>& ConfigManager::TableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const TableInfo& t : kTables) v.emplace_back(t.name);
        return v;
    }();
    return names;
}

std::string ConfigManager::PackagedPath(const std::string& tableName) {
    return PathUtils::dataPath() + "/Json/" + tableName + ".json";
}

std::string ConfigManager::DownloadedPath(const std::string& tableName) {
    // Joined without a slash, unlike the packaged path, so JsonSavePath has to end with one.
    return PathUtils::JsonSavePath() + tableName + ".json";
}

std::string ConfigManager::GetVersion(const std::string& tableName) const {
    const TableInfo* t = FindTable(tableName);
    if (!t || !*t->versionField || !VersionField) return {};
    return VersionField(t->versionField);
}

std::string ConfigManager::GetResName(const std::string& tableName) {
    const TableInfo* t = FindTable(tableName);
    return t ? t->resName : "";
}

void ConfigManager::Init(std::function<void()> action) {
    ++generation_;
    LoadCallback = std::move(action);
    // Loads still pending from an earlier run return before their decrement, so the count can
    // restart at zero.
    loadCount = 0;
    jsons.clear();
    for (const TableInfo& t : kTables) jsons.emplace_back(t.name);
    LoadJson();
}

// Copies no file. It records which downloadable tables have only a packaged copy, and
// ReadsPackaged consults that list later.
void ConfigManager::SeedMissingCopies() {
    packagedStandIns_.clear();
    for (const TableInfo& t : kTables) {
        if (!*t.resName || FileExists(DownloadedPath(t.name))) continue;
        if (!FileExists(PackagedPath(t.name))) {
            DebugLog::LogError("SeedMissingCopies: no packaged table " + std::string(t.name));
            continue;
        }
        packagedStandIns_.emplace_back(t.name);
    }
}

bool ConfigManager::ReadsPackaged(const std::string& tableName) const {
    // The file is looked for again here, so a copy downloaded since the list was made takes over
    // from the packaged one.
    for (const std::string& n : packagedStandIns_)
        if (n == tableName) return offlineRun && !FileExists(DownloadedPath(tableName));
    return false;
}

// A name stays at the front of the queue until its table is saved, so calling this again after a
// failure asks for the same table.
void ConfigManager::LoadJson() {
    while (!jsons.empty()) {
        const std::string name = jsons.front();
        const std::string local = PlayerPrefs::GetString(name);
        const std::string server = GetVersion(name);
        const bool exists = FileExists(DownloadedPath(name)) || ReadsPackaged(name);
        const std::string res = GetResName(name);
        // With a copy present, local version 3 and server version 4, the table is fetched online
        // but kept in an offline run. A table with no copy to read counts as outdated even
        // offline.
        const bool outdated = !exists || (local != server && !offlineRun);
        // GuiConfig has no resource name, so it is passed over here although it has no downloaded
        // copy.
        if (outdated && !res.empty()) {
            const std::uint64_t gen = generation_;
            HttpGet("/res/" + res, [this, name, gen](std::optional<std::string> reply) {
                OnTableReply(name, gen, std::move(reply));
            });
            // The walk resumes from OnTableReply, which posts the next LoadJson.
            return;
        }
        jsons.pop_front();
    }
    ParseAll();
}

// On the HTTP worker: save the table, then continue on the main thread.
void ConfigManager::OnTableReply(const std::string& name, std::uint64_t gen,
                                 std::optional<std::string> reply) {
    // The worker only carries `gen` along. generation_ and the queue are touched inside the posted
    // closures, and a retry left over from an earlier run does nothing.
    auto retry = [this, gen] {
        if (gen == generation_) LoadJson();
    };
    Logger::LogUI("HttpAsyncGet:" + name);
    if (!reply) {
        DebugLog::LogWarning(name + "::");
        PostMain([this, name, retry] {
            ReportLoadError("The table " + name + " could not be downloaded.", retry, kTextDownloadFailed);
        });
        return;
    }
    // A trace of normal start-up; the question table carries the answer key, which is never logged.
    DebugLog::LogDebug(
        name + "::" +
        (name == "QuestionConfig" ? "(" + std::to_string(reply->size()) + " bytes, not logged)" : *reply));
    bool refused = false;
    std::string why;
    std::optional<std::string> text = TableTextOf(*reply, refused, why);
    if (!text) {
        if (refused) {
            PostMain(retry);  // asked again at the next dispatch, as often as it takes
            return;
        }
        PostMain([this, name, why, retry] {
            ReportLoadError("The table " + name + " could not be downloaded: " + why + ".", retry,
                            kTextDownloadFailed);
        });
        return;
    }
    text->push_back('\n');
    // Written whole (temporary file, then rename), so the saved copy is either the old table
    // or the complete new one.
    if (!PathUtils::WriteFileAtomic(DownloadedPath(name), *text)) {
        PostMain(
            // Retrying cannot make the data folder writable: the overlay offers to quit instead.
            [this, name] {
                ReportLoadError("The table " + name + " could not be saved.", {}, kTextReadOnlyData);
            });
        return;
    }
    PostMain([this, gen] {
        // The saved file stays, but a newer run has filled the queue afresh, and popping here
        // would skip one of its tables.
        if (gen != generation_) return;
        // Removed without comparing versions again, so a stored version that still differs does
        // not cause a second download in this run.
        if (!jsons.empty()) jsons.pop_front();
        LoadJson();
    });
}

void ConfigManager::ParseAll() {
    for (const TableInfo& t : kTables) t.init(t.name);
}

void ConfigManager::Readjson(const std::string& fileName, TableParser parser, bool local) {
    // Counted before the load starts. LoadCallback runs when the count returns to zero, so a load
    // finishing before the next table is counted would run it too early.
    ++loadCount;
    const bool packaged = local || userLocalConfig || ReadsPackaged(fileName);
    const std::string path = packaged ? PackagedPath(fileName) : DownloadedPath(fileName);
    const std::uint64_t gen = generation_;
    // A table that cannot be read or parsed stops start-up here; the retry starts the whole
    // update again, after setting the broken downloaded copy aside so that it is fetched anew.
    auto fail = [this, gen](const std::string& table, const std::string& text) {
        if (gen != generation_) return;
        // The table must be listed in kTables, as its entry is read here. When the packaged file
        // was the one read, the downloaded copy is not to blame and is kept; a GuiConfig failure
        // therefore removes nothing.
        const bool packagedCopy = userLocalConfig || !*FindTable(table)->resName || ReadsPackaged(table);
        ReportLoadError(
            text,
            [this, gen, table, packagedCopy] {
                // Init raises generation_, so a second press of the same retry button has no
                // effect.
                if (gen != generation_) return;
                // With the file gone, LoadJson sees the table as missing and fetches it whatever
                // the versions say.
                if (!packagedCopy) std::remove(DownloadedPath(table).c_str());
                // Init takes its argument by value, so the callback is copied before Init assigns
                // the member.
                Init(LoadCallback);
            },
            kTextDataDamaged);
    };
    WWWEngine::Ins().LoadTextStr(
        PathUtils::FileUrl(path),
        [this, gen, path, fileName, parser = std::move(parser), fail](const std::string& text) {
            if (gen != generation_) return;
            std::string error;
            // Without a parser the text is accepted as it is and the load still counts as
            // finished.
            if (parser && !parser(text, error)) {
                fail(fileName, "The table " + fileName + " is damaged (" + error + ").");
                return;
            }
            // A failed table returns before this line and keeps the count above zero. With eight
            // loads counted and one failing, the other seven bring it down to 1, and LoadCallback
            // does not run.
            --loadCount;
            Logger::LogUI("Readjson:" + LastSegment(path) + "   www--" + std::to_string(loadCount));
            if (loadCount <= 0 && LoadCallback) {
                std::string table;
                // Checked only after the last load, when the tables' rows are in place.
                const std::string missing = MissingRequiredRows(table);
                if (!missing.empty()) {
                    fail(table, missing);
                    return;
                }
                LoadCallback();
            }
        },
        [fileName, fail](const std::string& error) {
            fail(fileName, "The table " + fileName + " could not be read (" + error + ").");
        });
}

// Returns an empty string when start-up may go on; otherwise the message, with `table` naming the
// table that `fail` should deal with.
std::string ConfigManager::MissingRequiredRows(std::string& table) {
    // The quit and update prompts read texts 76 and 77 when they open: a table without them
    // still starts, and says what is missing. Every view needs its template row.
    for (std::int32_t id : {76, 77})
        if (!StrConfig::configDic.Contains(id))
            DebugLog::LogWarning("StrConfig lacks the text " + std::to_string(id) +
                                 "; its prompt will show none");
    // Set ahead of the loop so that the early return carries it, and cleared again when no view is
    // missing.
    table = "GuiConfig";
    // MAX itself is excluded, and the first gap ends the search, so the message names one view
    // even if several are missing.
    for (auto v = static_cast<std::int32_t>(ViewDef::Loading); v < static_cast<std::int32_t>(ViewDef::MAX);
         ++v)
        if (!GuiConfig::configDic.Contains(v))
            return "The table GuiConfig lacks the view " + std::to_string(v) + ".";
    table.clear();
    return {};
}

void ConfigManager::ReportLoadError(const std::string& text, std::function<void()> retry,
                                    std::int32_t playerText) {
    DebugLog::LogError(text);
    // This hook takes the place of the loading overlay and receives the technical text; playerText
    // is then unused.
    if (OnLoadError) {
        OnLoadError(text, std::move(retry));
        return;
    }
    // With neither hook set, the error is only logged and `retry` is dropped. The technical text
    // also serves as the fallback when the player's wording cannot be found.
    if (auto& show = StartupServices::Ins().showLoadingError)
        show(StartupServices::Text(playerText, text), std::move(retry));
}
