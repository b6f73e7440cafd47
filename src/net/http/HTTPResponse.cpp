/*
 * Turns the raw body into text that is valid UTF-8 whatever the server sent. A single pass copies
 * well-formed sequences and replaces broken ones, so GetResponseText does not fail on bad bytes.
 */
#include "net/http/HTTPResponse.h"

namespace {

// Appends `bytes` as UTF-8, replacing each maximal invalid subsequence by U+FFFD, as the
// platform's UTF-8 decoder does.
std::string DecodeUtf8(const std::vector<std::uint8_t>& bytes) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        std::size_t need = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // Starts at C2 because C0 and C1 could only begin overlong forms. Those, stray
        // continuation bytes and F5 upwards are replaced one byte at a time.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            // E0 and F0 need a higher second byte to rule out overlong forms; F4 stops at 8F
            // because U+10FFFF is the last code point.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = 1;
        bool ok = true;
        for (; j <= need; ++j) {
            if (i + j >= n) {
                ok = false;
                break;
            }
            const std::uint8_t c = bytes[i + j];
            const std::uint8_t cl = j == 1 ? lo : 0x80;
            const std::uint8_t ch = j == 1 ? hi : 0xBF;
            if (c < cl || c > ch) {
                ok = false;
                break;
            }
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(&bytes[i]), need + 1);
            i += need + 1;
        } else {
            // For E2 82 41 the check fails at j = 2: one U+FFFD is written, i moves by 2, and 41
            // is read afresh as "A". Since j is at least 1, the loop always advances.
            out += kReplacement;
            i += j;  // the valid prefix is one maximal subpart
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> HTTPResponse::GetResponseText() const {
    // An empty body that is present gives an empty string, which differs from no body.
    if (!responseBytes) return std::nullopt;
    return DecodeUtf8(*responseBytes);
}
