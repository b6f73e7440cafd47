#pragma once
// Localized text by id, small text helpers and the MD5 text the request signing uses.
// GetStr reads StrConfig (main thread); UserMd5 and the formatters are safe from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class StrUtils {
  public:
    // The text of that id in the start-up language; empty (and logged) when there is no row.
    static std::string GetStr(std::int32_t id);
    // GetStr of the decimal number in the text ("0077" is 77).
    static std::string GetStr(std::string_view id);
    // "10,20,30" -> {10, 20, 30}; a piece that is not a decimal int32 gives 0.
    static std::vector<std::int32_t> GetIntArr(std::string_view text);
    // mm:ss of the seconds, hours dropped.
    static std::string formatDuring(std::int32_t seconds);
    // hh:mm:ss of the milliseconds, days dropped.
    static std::string formatDuring(std::int64_t milliseconds);
    // MD5 of the UTF-8 bytes as 32 upper-case hexadecimal digits.
    static std::string UserMd5(std::string_view text);
};
