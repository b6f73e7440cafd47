#pragma once
// The resource-bundle manifest "VersionMD5.xml": <Files><File FileName=… MD5=… Size=…/>…</Files>.
// Reading keeps the first entry of each name and refuses names that could leave the bundle
// folder; CreatMD5XML writes one at build time. Any thread (files only).
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct ManifestEntry {
    std::string FileName;  // relative to the bundle folder, "/" separators
    std::string MD5;       // "AB-CD-…": upper-case byte pairs separated by "-"
    std::int64_t Size = 0;
};

// Entries in document order, with a lookup by name.
class Manifest {
  public:
    const std::vector<ManifestEntry>& entries() const { return entries_; }
    const ManifestEntry* Find(const std::string& name) const;
    // False when the name is already there (the first entry stays).
    bool Add(ManifestEntry e);
    std::size_t size() const { return entries_.size(); }

  private:
    std::vector<ManifestEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

class FileUtils {
  public:
    static constexpr const char* kManifestName = "VersionMD5.xml";

    // A name is usable when it is relative, not empty, and has no ".." and no "\".
    static bool IsSafeName(const std::string& name);
    // Parses a manifest; unsafe names and entries with a bad Size are logged and left out.
    // Nothing when the text is not a manifest document.
    static std::optional<Manifest> ParseManifest(const std::string& xml);
    static std::optional<Manifest> ReadManifest(const std::string& path);
    static std::string ManifestXml(const Manifest& m);
    // Written whole (temporary file, then rename).
    static bool WriteManifest(const std::string& path, const Manifest& m);

    // MD5 of a file in the manifest's form; nothing when it cannot be read.
    static std::optional<std::string> FileMd5(const std::string& path);
    // Length of a file, or -1 when it does not exist.
    static std::int64_t FileLength(const std::string& path);

    // Build time: a manifest of every file under <root>/<path> whose name contains none of
    // ".meta", "VersionMD5" and ".xml", keyed by the path relative to that folder, written
    // there as VersionMD5.xml. `root` defaults to the packaged asset folder. False on failure.
    static bool CreatMD5XML(const std::string& path, const std::string& root = "");
};
