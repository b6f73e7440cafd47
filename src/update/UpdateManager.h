#pragma once
// Fetches the version record once per start and keeps it for the run. Start-up calls Update
// once the network is there; the table download, the build check, the game-server connection
// and the remote log read verData afterwards. verData is written on an HTTP worker and may be
// read from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/BaseClass.h"
#include "update/VersionReceiveData.h"

class UpdateManager : public BaseClass<UpdateManager> {
  public:
    // The last decoded answer (whatever its code); null until the first one arrived.
    std::shared_ptr<const VersionReceive> verData() const;
    // Whether informational remote log lines are wanted (a record with data and isLogInfo != 0).
    // nullopt while no record has arrived. Any thread.
    std::optional<bool> IsLogInfo() const;

    // Fetches and keeps the record, then runs `action` on the main thread. When the record
    // cannot be had (no answer, refusal, unparsable answer) the load-error hook is told why,
    // with a retry that fetches again; `action` then does not run.
    void Update(std::function<void()> action);

    // ---- hooks; the composition root installs them (tests replace them)
    std::function<void(std::function<void()>)> PostMain;  // run on the main thread later
    // Told why the record cannot be had, with a retry; runs on the HTTP worker. Default: the
    // StartupServices loading-error hook, on the main thread.
    std::function<void(const std::string& text, std::function<void()> retry)> OnLoadError;
    std::function<std::string()> DeviceId;  // the stored device identifier

    // The build check start-up makes: true when `build` is at least the record's gameVersion
    // (the build is current), false when it is older, nothing when gameVersion is not a
    // decimal integer (a failed check). Any thread.
    static std::optional<bool> IsBuildCurrent(int build, const std::string& gameVersion);
    // The record's gameVersion; nothing while no record with data has arrived. Any thread.
    std::optional<std::string> ServerGameVersion() const;

    // Stores a record as if it had arrived (tests, and a run that has one already).
    void SetVerData(std::shared_ptr<const VersionReceive> record);

  private:
    friend class BaseClass<UpdateManager>;
    UpdateManager() = default;

    mutable std::mutex mu_;  // guards verData_
    std::shared_ptr<const VersionReceive> verData_;
};
