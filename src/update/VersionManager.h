#pragma once
// Optional resource-bundle updater: compares the bundle server's manifest with the one on the
// device and downloads what differs, one file at a time, through MyHttp. Start-up does not run
// it. Update starts on the main thread (the manifest comes through the engine's web requests);
// the downloads, and LoadCallback, run on the download thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/BaseClass.h"
#include "update/FileUtils.h"

class VersionManager : public BaseClass<VersionManager> {
  public:
    int version = 0;      // the build asking
    std::string url;      // bundle server base address, ending in "/"
    std::string mapName;  // the manifest's file name on the server
    std::function<void()> LoadCallback;
    Manifest mapDic;                  // the server's manifest
    std::set<std::string> needUpDic;  // names to download
    std::vector<std::string> keys;    // names in download order
    std::size_t loadCount = 0;        // next index into keys

    // Fetches <url>Android/<mapName>, then checks and downloads. A failed fetch logs
    // "DownMap error:" and stops without running the callback.
    void Update(int version, std::function<void()> callback);
    // Marks what differs from the local manifest at <folder>/VersionMD5.xml, then downloads.
    void ResVersionCheck();
    void DownLoadRes();

    // Where the bundles go (default PathUtils::ABPath(); tests point it elsewhere).
    std::string folder;
    // Fetches a text (default: the engine's web request). `done(ok, body, error)`.
    std::function<void(const std::string& url,
                       std::function<void(bool, const std::string&, const std::string&)>)>
        FetchText;

  private:
    friend class BaseClass<VersionManager>;
    VersionManager() = default;
    std::string Folder() const;
    void RecursiveDown();
};
