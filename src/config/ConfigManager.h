#pragma once
// Brings the server-maintained configuration tables up to date at start-up and has all eight
// read and parsed. Start-up calls Init once per start; LoadCallback runs once every table has
// been parsed. The update loop downloads one missing or outdated table at a time
// ("/res/" + resource name), writes it whole under <data-dir>/WebCache/Json/ and goes on in
// the next frame. When a table cannot be had or read, or lacks rows the client needs, the
// load error hook is called with a text naming the table and a retry action, and start-up
// stays where it is.
// Main thread only, except the download reply, which arrives on an HTTP worker.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseClass.h"

class ConfigManager : public BaseClass<ConfigManager> {
  public:
    // A table's parser: false with a reason when the text is not a usable table.
    using TableParser = std::function<bool(const std::string& text, std::string& error)>;
    using HttpDone = std::function<void(std::optional<std::string> text)>;

    // Read every table from the packaged assets instead of the downloaded copies.
    bool userLocalConfig = false;
    // Table reads started and not yet finished.
    std::int32_t loadCount = 0;
    // Called when loadCount falls to 0.
    std::function<void()> LoadCallback;
    // Tables still to be brought up to date, head first.
    std::deque<std::string> jsons;
    // An offline run: there is no player service, so a table with a saved copy is never
    // requested (a previous start's stored version would otherwise ask for it every time).
    bool offlineRun = false;

    // ---- hooks (defaults reach the real services; tests replace them)
    // GET of a player-service path; `done` gets the body, or nothing on a transport failure.
    std::function<void(const std::string& path, HttpDone done)> HttpGet;
    // Runs an action on the main thread in a later frame (the Callback event).
    std::function<void(std::function<void()>)> PostMain;
    // The version record's field of that name ("localinfoVersion"), empty without a record.
    std::function<std::string(const std::string& field)> VersionField;
    // Shows that start-up cannot go on; `retry` starts the failed step again.
    std::function<void(const std::string& text, std::function<void()> retry)> OnLoadError;

    // Starts the update loop; its end reads and parses the eight tables, then `action` runs.
    void Init(std::function<void()> action);
    // Reads one table file (packaged if `local` or userLocalConfig, else the downloaded copy)
    // and hands its text to `parser`; the last read to finish runs LoadCallback.
    void Readjson(const std::string& fileName, TableParser parser, bool local);
    // In an offline run, lets the packaged table stand in for every server table that has no
    // downloaded copy yet: such a table is then not requested and is read from the packaged
    // assets, with nothing written (copying them cost a synced write per table). An offline
    // start (no version record, no player service) calls it before Init, so a first start
    // without a network reads the packaged tables instead of stopping. A copy saved later
    // (an online start's download) is read instead.
    void SeedMissingCopies();
    // The server's version of a table; empty without a version record or version field.
    std::string GetVersion(const std::string& tableName) const;
    // The resource name the player service serves a table under; empty for GuiConfig.
    static std::string GetResName(const std::string& tableName);

    // The eight table names in processing order.
    static const std::vector<std::string>& TableNames();
    // Packaged and downloaded file paths of a table.
    static std::string PackagedPath(const std::string& tableName);
    static std::string DownloadedPath(const std::string& tableName);

    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

  private:
    friend class BaseClass<ConfigManager>;
    ConfigManager();
    void LoadJson();
    void OnTableReply(const std::string& name, std::uint64_t generation, std::optional<std::string> reply);
    void ParseAll();
    // Logs `text` and tells OnLoadError, or, when none is set, shows the player text `playerText`
    // on the loading overlay. An empty `retry` means Retry cannot help.
    void ReportLoadError(const std::string& text, std::function<void()> retry, std::int32_t playerText);
    // Rows the client cannot start without; empty when all are there, else what is missing
    // (and `table` names the table that lacks it).
    static std::string MissingRequiredRows(std::string& table);

    // True when, in an offline run, the packaged copy of `tableName` stands in for its missing
    // downloaded copy.
    bool ReadsPackaged(const std::string& tableName) const;

    // Server tables read from the packaged assets while their downloaded copy is missing
    // (set by SeedMissingCopies).
    std::vector<std::string> packagedStandIns_;
    // Bumped by every Init, so completions of an abandoned start are dropped.
    std::uint64_t generation_ = 0;
};
