/*
 * Converts colours between float components and hex text; Parse turns digit pairs into fractions
 * of 255, and ToHex goes back through ToByte.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamps before scaling, so 1.5 gives 255 and -0.2 gives 0; 0.5 becomes 127.5 and rounds to 128.
int ToByte(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

bool Color::Parse(std::string_view text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha stays 1 when the text has only six digits.
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, p = 0; i < text.size(); i += 2, ++p) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        parts[p] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

std::string Color::ToHex() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b));
    return buf;
}
