#pragma once
// Small value types of the engine layer.
#include <cstdint>
#include <string>
#include <string_view>

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vec4&, const Vec4&) = default;
};

// Colour with components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    // "#RRGGBB" (or "#RRGGBBAA"); returns false and leaves `out` alone on junk.
    static bool Parse(std::string_view text, Color& out);
    // "#RRGGBB" of the rounded components (alpha dropped).
    std::string ToHex() const;
};

// Texture window of a raw image, in 0..1 texture units.
struct Rect {
    float x = 0, y = 0, w = 1, h = 1;
    friend bool operator==(const Rect&, const Rect&) = default;
};
