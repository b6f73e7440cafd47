/*
 * CodeOf turns a name into one of the header's codes and GetColor turns a code into a colour, so
 * the first can feed the second. An unknown name then ends as opaque black without a warning,
 * because the empty code is accepted silently.
 */
#include "ui/framework/ColorTool.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/DebugLog.h"

Color ColorTool::GetColor(std::string_view code) {
    if (code.empty()) return {0, 0, 0, 1};
    // The first character is dropped without being checked, so "#51BEED" and "x51BEED" give the
    // same colour.
    std::string_view digits = code.substr(1);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    // from_chars stops at the first character that is not hexadecimal, so the end test is what
    // rejects "#12G".
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || v > 0xFFFFFFFFull) {
        DebugLog::LogWarning("ColorTool.GetColor: not a colour code \"" + std::string(code) + "\"");
        return {0, 0, 0, 1};
    }
    // Eight digits pass too, but the top byte is ignored: "#80FF0000" gives red 1, green 0, blue
    // 0, alpha 1.
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f, 1.0f};
}

std::string_view ColorTool::CodeOf(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> kTable[] = {
        {"red1", red1},       {"red2", red2},       {"red3", red3},     {"pink1", pink1},
        {"pink2", pink2},     {"pink3", pink3},     {"blue1", blue1},   {"blue2", blue2},
        {"blue3", blue3},     {"blue4", blue4},     {"green1", green1}, {"green2", green2},
        {"green3", green3},   {"green4", green4},   {"green5", green5}, {"green6", green6},
        {"yellow1", yellow1}, {"yellow2", yellow2}, {"gray1", gray1},   {"gray2", gray2},
        {"brown1", brown1},   {"white", white},
    };
    for (const auto& [n, c] : kTable)
        if (n == name) return c;
    return {};
}
