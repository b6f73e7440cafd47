/*
 * Checks that reading a file gives its exact bytes, and that an empty file gives an empty string
 * while a missing file or a folder gives nullopt.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/FileUtil.h"

TEST(FileUtil, ReadGivesTheWholeFileOrNothing) {
    TempDir dir;
    // 12305 bytes, not a multiple of 4096, so a reader that works in such blocks must handle a
    // short last one.
    std::string big(3 * 4096 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    big[5] = '\0';  // bytes, not a C string
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"empty", ""}, {"one", "x"}, {"big", big}};
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.text);
        EXPECT_EQ(engine_file::Read(path), c.text) << c.name;
    }
    EXPECT_EQ(engine_file::Read(dir / "missing"), std::nullopt);
    EXPECT_EQ(engine_file::Read(dir.path()), std::nullopt);  // a folder is no file
}
