// The bundle manifest: reading rules, refusals, and the build-time writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "update/FileUtils.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder: the tag separates tests and the process id separates runs side
// by side. It is emptied first, because a process id can come round again and old files would then
// be picked up as bundles.
fs::path FreshDir(const std::string& tag) {
    fs::path d = fs::temp_directory_path() / ("quiz-fileutils-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(FileUtils, ManifestRefusesNamesThatLeaveTheFolder) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"a.bundle", true},   {"ui/main.bundle", true}, {"/etc/passwd", false}, {"../x", false},
        {"a/../../b", false}, {"a..b", false},          {"a\\b", false},        {"", false},
        {"..", false},
    };
    // Two dots are refused wherever they stand, so "a..b" fails although it names no parent
    // folder, and a backslash fails like a climbing path does.
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtils::IsSafeName(c.name), c.ok) << c.name;
        // The XML stays well formed for each name, so a bad name costs just its own entry: the
        // manifest still parses and holds 0 entries instead of 1.
        const std::string xml =
            std::string("<Files><File FileName=\"") + c.name + "\" MD5=\"AA\" Size=\"3\"/></Files>";
        auto m = FileUtils::ParseManifest(xml);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->size(), c.ok ? 1u : 0u) << c.name;
    }
}

TEST(FileUtils, ManifestKeepsTheFirstEntryAndSkipsOtherNodes) {
    auto m = FileUtils::ParseManifest(
        "<?xml version=\"1.0\"?><Files><!-- build 7 --><File FileName=\"a\" MD5=\"11\" Size=\"1\"/>text"
        "<Other FileName=\"o\"/><File FileName=\"b\" MD5=\"22\" Size=\"x\"/>"
        "<File FileName=\"a\" MD5=\"33\" Size=\"9\"/><File FileName=\"c\" MD5=\"44\" Size=\"4\"/></Files>");
    ASSERT_TRUE(m);
    // Four File nodes leave two entries: "b" is dropped because its Size "x" is no number, and the
    // second "a" because the name is taken, so MD5 "11" wins over "33".
    ASSERT_EQ(m->size(), 2u);
    EXPECT_EQ(m->entries()[0].FileName, "a");
    EXPECT_EQ(m->entries()[0].MD5, "11");
    EXPECT_EQ(m->entries()[1].FileName, "c");
    // A wrong root or broken XML gives no manifest at all, which callers can tell from a manifest
    // with no entries.
    EXPECT_FALSE(FileUtils::ParseManifest("<Other/>"));
    EXPECT_FALSE(FileUtils::ParseManifest("not xml <"));
}

TEST(FileUtils, CreatMD5XMLListsBundleFilesWithDigestAndSize) {
    const fs::path root = FreshDir("creat");
    WriteFile(root / "res/a.bundle", "abc");
    // An empty bundle must still be listed, with Size 0 and the digest of no bytes.
    WriteFile(root / "res/sub/b.bundle", "");
    WriteFile(root / "res/a.bundle.meta", "meta");
    WriteFile(root / "res/notes.xml", "<x/>");
    ASSERT_TRUE(FileUtils::CreatMD5XML("res", root.string()));
    auto m = FileUtils::ReadManifest((root / "res/VersionMD5.xml").string());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 2u);
    // Names are relative to the "res" folder and use forward slashes, so the file in the subfolder
    // is found as "sub/b.bundle".
    const ManifestEntry* a = m->Find("a.bundle");
    ASSERT_TRUE(a);
    // Digests are written as upper-case hex pairs joined by dashes, so a comparison with plain hex
    // text would fail.
    EXPECT_EQ(a->MD5, "90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72");
    EXPECT_EQ(a->Size, 3);
    const ManifestEntry* b = m->Find("sub/b.bundle");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->MD5, "D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E");
    EXPECT_EQ(b->Size, 0);
    fs::remove_all(root);
}

}  // namespace
