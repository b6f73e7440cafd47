/*
 * Checks where the game's data folders lie, that file URLs survive a round trip through the web
 * loader, and that a file is replaced in one piece. Each test works in its own temporary data
 * folder, from which the expected paths are built. The URL test has to run engine frames, since
 * the loaded text is delivered from there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/ConfigTestSupport.h"
#include "support/WaitFor.h"
#include "update/PathUtils.h"
#include "update/WWWEngine.h"

namespace {

TEST(PathUtilsFolders, LiveUnderTheDataFolderAndAreCreated) {
    TempDataDir dir;
    // The expected base is made absolute, normalised and given forward slashes, because the paths
    // are compared as plain text.
    const std::string base = std::filesystem::absolute(dir.path).lexically_normal().generic_string();
    EXPECT_EQ(PathUtils::persiPath(), base);
    EXPECT_EQ(PathUtils::JsonSavePath(), base + "/WebCache/Json/");
    // Asking for the save path is what creates the folder, so this check depends on the call above
    // it.
    EXPECT_TRUE(std::filesystem::is_directory(base + "/WebCache/Json/"));
    EXPECT_EQ(PathUtils::JsonReadPath(), "file://" + base + "/WebCache/Json/");
    EXPECT_EQ(PathUtils::WebImageSavePath(), base + "/WebCache/ImageCache/");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/WebCache/ImageCache/"));
    EXPECT_EQ(PathUtils::ABPath(), base + "/WebCache/ResCache/");
    EXPECT_EQ(PathUtils::LoadABPath(), "file://" + base + "/WebCache/ResCache/");
}

TEST(PathUtilsFiles, FileUrlOfAFolderWithAPercentSignReadsBack) {
    TempDataDir dir;
    // The folder name really contains "%25". Without escaping in the URL, decoding would turn
    // "100%25 sure" into "100% sure" and the file would not be found.
    const std::string file = std::filesystem::absolute(dir.path).string() + "/100%25 sure/t.json";
    WriteWholeFile(file, "text");
    EXPECT_EQ(PathUtils::FileUrl("/a/b"), "file:///a/b");
    std::string got;
    WWWEngine::Ins().LoadTextStr(PathUtils::FileUrl(file), [&](const std::string& t) { got = t; });
    ASSERT_TRUE(WaitFor([&] {
        Engine::Ins().RunFrame(0.016f);
        return !got.empty();
    }));
    EXPECT_EQ(got, "text");
}

TEST(PathUtilsFiles, AtomicWriteReplacesWholeOrNotAtAll) {
    TempDataDir dir;
    const std::string file = dir.path + "/t.json";
    ASSERT_TRUE(PathUtils::WriteFileAtomic(file, "first"));
    // The second write lands on an existing file, which must be replaced and not refused or
    // appended to.
    ASSERT_TRUE(PathUtils::WriteFileAtomic(file, "second"));
    EXPECT_EQ(ReadWholeFile(file), "second");
    // A folder that does not exist: nothing written, and no temporary file left behind.
    EXPECT_FALSE(PathUtils::WriteFileAtomic(dir.path + "/missing/t.json", "x"));
    // Walks the whole tree, so a leftover is found wherever the temporary file was put.
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
