/*
 * Hashes UTF-8 text by decoding one code point at a time and folding it in as one or two UTF-16
 * units.
 */
#include "rpc/StringHashCode.h"

namespace {

// Decodes one UTF-8 sequence at text[i]; malformed bytes count as U+FFFD, one byte each.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    std::uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Continuation bytes after the lead: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3; a stray
    // continuation byte gives -1.
    int extra = (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
    std::uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        std::uint8_t b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::int32_t StringHashCode(std::string_view text) {
    std::uint32_t h = 0;  // unsigned arithmetic wraps exactly like the signed 32-bit original
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = NextCodePoint(text, i);
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, hashed as 0xD83D then 0xDE00.
            cp -= 0x10000;
            h = 31 * h + (0xD800 + (cp >> 10));
            h = 31 * h + (0xDC00 + (cp & 0x3FF));
        } else {
            h = 31 * h + cp;
        }
    }
    return static_cast<std::int32_t>(h);
}
