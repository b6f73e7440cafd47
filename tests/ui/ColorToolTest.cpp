/*
 * Checks how ColorTool turns hex colour codes into Color values and colour names into codes.
 */
#include <gtest/gtest.h>

#include "ui/framework/ColorTool.h"

namespace {

// The digits are read as one hexadecimal number with blue in its lowest byte, so "#7F" gives red
// 0, green 0 and blue 127.
TEST(ColorTool, CodesReadAsRgbWithFullAlpha) {
    const struct {
        const char* code;
        int r, g, b;
    } cases[] = {
        {"#056F9F", 5, 111, 159},
        {"#FFFFFF", 255, 255, 255},
        {"#000000", 0, 0, 0},
        {"#f7696f", 247, 105, 111},
        {ColorTool::yellow2, 0xB2, 0x81, 0x0C},
        {"#7F", 0, 0, 127},
    };
    for (const auto& c : cases) {
        Color col = ColorTool::GetColor(c.code);
        EXPECT_FLOAT_EQ(col.r, c.r / 255.0f) << c.code;
        EXPECT_FLOAT_EQ(col.g, c.g / 255.0f) << c.code;
        EXPECT_FLOAT_EQ(col.b, c.b / 255.0f) << c.code;
        EXPECT_FLOAT_EQ(col.a, 1.0f) << c.code;
    }
}

TEST(ColorTool, EmptyAndJunkGiveOpaqueBlack) {
    // A digit outside hex, a space inside or ten digits rejects the whole code, with no partial
    // colour kept.
    for (const char* code : {"", "#", "#GG0000", "#12 456", "#1234567890"}) {
        Color col = ColorTool::GetColor(code);
        EXPECT_EQ(col, (Color{0, 0, 0, 1})) << code;
    }
}

// An unknown name such as "purple" gives an empty code.
TEST(ColorTool, NamesMapToTheirCodes) {
    EXPECT_EQ(ColorTool::CodeOf("blue2"), "#056F9F");
    EXPECT_EQ(ColorTool::CodeOf("brown1"), "#CA795F");
    EXPECT_EQ(ColorTool::CodeOf("white"), "#FFFFFF");
    EXPECT_EQ(ColorTool::CodeOf("purple"), "");
}

}  // namespace
