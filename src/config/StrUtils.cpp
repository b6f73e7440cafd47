/*
 * Looks up localized texts, parses number lists, formats durations and computes MD5 digests. Both
 * GetStr forms end in one StrConfig lookup, so the table has to be parsed before they are of use.
 * Bad input is logged or clamped and gives an empty or zero result; nothing here throws an error
 * of its own.
 */
#include "config/StrUtils.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>

#include "app/APP.h"
#include "config/StrConfig.h"
#include "engine/DebugLog.h"

std::string StrUtils::GetStr(std::int32_t id) {
    const StrConfigItem* row = StrConfig::Get(id);
    if (!row) {
        DebugLog::LogError("GetStr error:ID\xEF\xBC\x9A" + std::to_string(id));  // full-width colon
        return {};
    }
    switch (APP::Ins().Language) {
        case LanguageType::English:
            return row->en;
        case LanguageType::Chinese:
            return row->zh;
        case LanguageType::Japan:
            return row->jp;
        case LanguageType::korea:
            return row->kr;
    }
    // Reached when Language holds a value outside the four cases; English stands in.
    return row->en;
}

std::string StrUtils::GetStr(std::string_view id) {
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    // The whole text must be a number, so "77a" is logged and gives an empty text instead of the
    // text for 77.
    if (id.empty() || ec != std::errc() || end != id.data() + id.size()) {
        DebugLog::LogError("GetStr error:ID\xEF\xBC\x9A" + std::string(id));
        return {};
    }
    return GetStr(n);
}

std::vector<std::int32_t> StrUtils::GetIntArr(std::string_view text) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        std::int32_t v = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) {
            DebugLog::LogError("GetIntArr: not a number \"" + std::string(piece) + "\" in \"" +
                               std::string(text) + "\"");
            // from_chars has already stored 12 for a piece such as "12x", so the value is reset.
            v = 0;
        }
        // A bad piece still takes its place, which keeps later positions right: "10,,30" gives
        // {10, 0, 30}, and an empty text gives {0}.
        out.push_back(v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// The argument type picks the unit: an int32 means seconds, an int64 milliseconds. 3725 seconds
// leave 125 after the hour is dropped and show as "02:05".
std::string StrUtils::formatDuring(std::int32_t seconds) {
    if (seconds < 0) seconds = 0;  // a count-down that overshot shows 00:00, not "-1:-5"
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (seconds % 3600) / 60, seconds % 60);
    return buf;
}

std::string StrUtils::formatDuring(std::int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    // Each unit is the remainder of the next larger one: 90061000 ms is a day, an hour, a minute
    // and a second, and shows as "01:01:01".
    const auto h = static_cast<int>((milliseconds % 86400000) / 3600000);
    const auto m = static_cast<int>((milliseconds % 3600000) / 60000);
    const auto s = static_cast<int>((milliseconds % 60000) / 1000);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

namespace {

// MD5 fetched once for the process; each thread reuses its own context.
const EVP_MD* Md5Algorithm() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);  // kept for the process
    return md;
}

// Owns one digest context per thread and frees it when the thread ends, so no two threads share
// digest state.
struct Md5Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Md5Context() { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::string StrUtils::UserMd5(std::string_view text) {
    thread_local Md5Context context;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD* md = Md5Algorithm();
    // The init call restarts the reused context, so nothing of an earlier text enters this digest.
    if (!md || !context.ctx || !EVP_DigestInit_ex(context.ctx, md, nullptr) ||
        !EVP_DigestUpdate(context.ctx, text.data(), text.size()) ||
        !EVP_DigestFinal_ex(context.ctx, digest, &len) || len != 16) {
        // Without a digest no request can be signed; say so instead of sending a wrong one.
        DebugLog::LogError("UserMd5: the MD5 digest is not available");
        return {};
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first: 0xAF becomes "AF".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}
