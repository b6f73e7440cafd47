/*
 * Brings a local bundle folder in line with a server manifest. Update fetches and parses the
 * manifest, ResVersionCheck works out which names differ, and DownLoadRes either finishes at once
 * or starts RecursiveDown, which is entered again as downloads complete. These steps share the
 * public fields as their working state, so a second Update must not begin while one is in
 * progress.
 */
#include "update/VersionManager.h"

#include "engine/DebugLog.h"
#include "engine/WebRequest.h"
#include "update/MyHttp.h"
#include "update/PathUtils.h"

std::string VersionManager::Folder() const {
    std::string f = folder.empty() ? PathUtils::ABPath() : folder;
    // File names are appended directly to the result, so it has to end in "/".
    if (!f.empty() && f.back() != '/') f.push_back('/');
    return f;
}

void VersionManager::Update(int version_, std::function<void()> callback) {
    version = version_;
    LoadCallback = std::move(callback);
    const std::string mapUrl = url + std::string(PathUtils::platName) + "/" + mapName;
    auto onText = [this](bool ok, const std::string& body, const std::string& error) {
        if (!ok) {
            DebugLog::Log("DownMap error:" + error);
            return;
        }
        auto m = FileUtils::ParseManifest(body);
        if (!m) {
            DebugLog::Log("DownMap error:not a manifest");
            return;
        }
        mapDic = std::move(*m);
        ResVersionCheck();
    };
    if (FetchText) {
        FetchText(mapUrl, onText);
    } else {
        WebRequest::Get(mapUrl, [onText](const WebResult& r) { onText(r.ok, r.body, r.error); });
    }
}

void VersionManager::ResVersionCheck() {
    needUpDic.clear();
    keys.clear();
    const std::string dir = Folder();
    const auto local = FileUtils::ReadManifest(dir + FileUtils::kManifestName);
    for (const ManifestEntry& e : mapDic.entries()) {
        // Without a local manifest the entry stays marked. With one, the file on disk is measured
        // as well: if both manifests say 1000 bytes but the file has 640, it is fetched again.
        bool need = true;
        if (local) {
            const ManifestEntry* have = local->Find(e.FileName);
            need = !have || have->MD5 != e.MD5 || have->Size != e.Size ||
                   FileUtils::FileLength(dir + e.FileName) != e.Size;
        }
        // Current files are listed too; RecursiveDown skips them through needUpDic.
        keys.push_back(e.FileName);
        if (need) needUpDic.insert(e.FileName);
    }
    DownLoadRes();
}

void VersionManager::DownLoadRes() {
    DebugLog::Log("DownLoadRes : needupdate  " + std::to_string(needUpDic.size()) + " file");
    if (needUpDic.empty()) {
        if (LoadCallback) LoadCallback();
        return;
    }
    // The server's manifest goes first; a file cut short is caught by the next check's
    // length comparison, and a corrupt one was never renamed into place.
    FileUtils::WriteManifest(Folder() + FileUtils::kManifestName, mapDic);
    loadCount = 0;
    RecursiveDown();
}

void VersionManager::RecursiveDown() {
    while (loadCount < keys.size()) {
        // The index moves on before the download starts, so the completion callback resumes at the
        // next name.
        const std::string name = keys[loadCount++];
        if (name.empty() || !needUpDic.count(name)) continue;
        const ManifestEntry* e = mapDic.Find(name);
        MyHttp::Download(
            url + "Android/" + name, Folder(), name, [this] { RecursiveDown(); },
            [](const std::string&, float, std::int64_t, std::int64_t) {}, e ? e->MD5 : "", e ? e->Size : -1);
        return;
    }
    DebugLog::Log("DownLoadEnd");
    if (LoadCallback) LoadCallback();
}
