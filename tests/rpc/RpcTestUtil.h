/*
 * Turns spaced hex text into bytes and back, joins byte runs and writes 32-bit integers high byte
 * first, so that tests can build frames and compare them byte for byte. The functions share no
 * state and are inline, so more than one test source can include them.
 */
#pragma once
// Hex helpers for byte-exact expectations.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// "00 0D ff" -> bytes; spaces are ignored.
inline Bytes Hex(const std::string& text) {
    Bytes out;
    // The high digit waiting for its partner, or -1 when none waits. "0D" stores 0, then appends 0
    // * 16 + 13 = 13.
    int hi = -1;
    for (char c : text) {
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

inline std::string ToHex(const Bytes& b) {
    std::string s;
    char h[4];
    for (std::uint8_t c : b) {
        std::snprintf(h, sizeof h, "%02X ", c);
        s += h;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes BE32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
}
