/*
 * Reads, writes and builds the bundle manifest, and measures files so they can be compared with
 * it. ReadManifest hands the text to ParseManifest, which filters entries through IsSafeName and
 * Manifest::Add; CreatMD5XML walks a folder and writes through WriteManifest and ManifestXml.
 * FileMd5 yields the same text form that CreatMD5XML stores, so digests can be compared as plain
 * strings. Failure shows as an empty optional, false or -1.
 */
#include "update/FileUtils.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "update/PathUtils.h"

namespace fs = std::filesystem;

// The pointer refers into entries_, so a later Add may invalidate it when the vector grows.
const ManifestEntry* Manifest::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

bool Manifest::Add(ManifestEntry e) {
    if (index_.count(e.FileName)) return false;
    // Stores a position, not a pointer, because growth moves the entries. The size before the push
    // is the new entry's index (0 for the first), and the name is copied before e is moved away.
    index_.emplace(e.FileName, entries_.size());
    entries_.push_back(std::move(e));
    return true;
}

bool FileUtils::IsSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    // Matches two dots anywhere, so "a..b" is refused along with "../a", while "sub/a.bin" passes.
    if (name.find("..") != std::string::npos) return false;
    if (name.find('\\') != std::string::npos) return false;
    return true;
}

std::optional<Manifest> FileUtils::ParseManifest(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return std::nullopt;
    pugi::xml_node files = doc.child("Files");
    if (!files) return std::nullopt;
    Manifest m;
    for (pugi::xml_node n = files.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || std::string(n.name()) != "File") continue;
        ManifestEntry e;
        // A missing attribute reads as an empty string: without FileName or Size the entry fails
        // the checks below, while a missing MD5 stays empty.
        e.FileName = n.attribute("FileName").as_string();
        e.MD5 = n.attribute("MD5").as_string();
        const std::string size = n.attribute("Size").as_string();
        if (!IsSafeName(e.FileName)) {
            DebugLog::LogWarning("VersionMD5: refused file name " + e.FileName);
            continue;
        }
        // Digits only rules out signs and blanks, and 18 digits stay below the 64-bit limit of
        // about 9.2e18, so stoll cannot throw.
        if (size.empty() || size.size() > 18 || !std::all_of(size.begin(), size.end(), ::isdigit)) {
            DebugLog::LogWarning("VersionMD5: bad size for " + e.FileName);
            continue;
        }
        e.Size = std::stoll(size);
        // The result is ignored on purpose: for a repeated name the first entry stays and parsing
        // goes on.
        m.Add(std::move(e));
    }
    return m;
}

std::optional<Manifest> FileUtils::ReadManifest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseManifest(ss.str());
}

std::string FileUtils::ManifestXml(const Manifest& m) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node files = doc.append_child("Files");
    for (const ManifestEntry& e : m.entries()) {
        pugi::xml_node f = files.append_child("File");
        f.append_attribute("FileName") = e.FileName.c_str();
        f.append_attribute("MD5") = e.MD5.c_str();
        // pugixml copies the value, so the temporary string may end with this statement.
        f.append_attribute("Size") = std::to_string(e.Size).c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

bool FileUtils::WriteManifest(const std::string& path, const Manifest& m) {
    return PathUtils::WriteFileAtomic(path, ManifestXml(m));
}

std::optional<std::string> FileUtils::FileMd5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || !EVP_DigestInit_ex(ctx, EVP_md5(), nullptr)) {
        // Freeing a null context is allowed, so this one branch serves both a failed allocation
        // and a failed start.
        EVP_MD_CTX_free(ctx);
        return std::nullopt;
    }
    char buf[64 * 1024];
    while (in) {
        in.read(buf, sizeof buf);
        // The last read usually comes up short and sets the fail state, yet its bytes still count.
        // A file of 100000 bytes arrives as 65536 and then 34464.
        if (in.gcount() > 0) EVP_DigestUpdate(ctx, buf, static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const bool ok = EVP_DigestFinal_ex(ctx, digest, &len) == 1 && len == 16;
    EVP_MD_CTX_free(ctx);
    if (!ok) return std::nullopt;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        if (i) out.push_back('-');
        // The high half of the byte comes first: 0xAB gives 10 and 11, written "AB". Sixteen bytes
        // make 32 digits and 15 dashes, 47 characters in all.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

std::int64_t FileUtils::FileLength(const std::string& path) {
    std::error_code ec;
    // The error_code overloads report instead of throwing; a folder, or a file whose size cannot
    // be read, gives -1 as well.
    if (!fs::is_regular_file(path, ec)) return -1;
    const auto n = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
}

bool FileUtils::CreatMD5XML(const std::string& path, const std::string& root) {
    const fs::path folder =
        fs::path(root.empty() ? Engine::Ins().assetsDir() : root) / fs::path(path).relative_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        DebugLog::LogError("CreatMD5XML: no folder " + folder.string());
        return false;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());  // a stable document for the same tree
    Manifest m;
    for (const fs::path& p : files) {
        const std::string fileName = p.filename().string();
        // Leaving out the manifest itself keeps a second run over the same folder from listing the
        // first run's output.
        if (fileName.find(".meta") != std::string::npos || fileName.find("VersionMD5") != std::string::npos ||
            fileName.find(".xml") != std::string::npos)
            continue;
        ManifestEntry e;
        // A file sub/a.bin under the folder gets the key "sub/a.bin". generic_string writes "/" on
        // every platform, which matters because IsSafeName refuses backslashes on reading.
        e.FileName = fs::relative(p, folder, ec).generic_string();
        auto md5 = FileMd5(p.string());
        if (!md5) continue;
        e.MD5 = *md5;
        e.Size = FileLength(p.string());
        if (!m.Add(e)) DebugLog::LogWarning("<Two File has the same name> name = " + p.string());
    }
    return WriteManifest((folder / kManifestName).string(), m);
}
