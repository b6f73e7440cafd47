/*
 * Converts view identifiers to and from text by scanning one table, so both directions share the
 * same spelling. Parsing tries the names first and a decimal number second.
 */
#include "ui/framework/ViewDef.h"

#include <array>
#include <charconv>
#include <utility>

namespace {

// A new identifier needs a row here and a larger array size; without the row its name comes back
// empty and even its number is not parsed.
constexpr std::array<std::pair<ViewDef, std::string_view>, 20> kNames{{
    {ViewDef::Login, "Login"},
    {ViewDef::Loading, "Loading"},
    {ViewDef::Main, "Main"},
    {ViewDef::TopInfo, "TopInfo"},
    {ViewDef::Battle, "Battle"},
    {ViewDef::RomFind, "RomFind"},
    {ViewDef::Ranking, "Ranking"},
    {ViewDef::Task, "Task"},
    {ViewDef::Friends, "Friends"},
    {ViewDef::Setting, "Setting"},
    {ViewDef::BeInvited, "BeInvited"},
    {ViewDef::PlayerInfo, "PlayerInfo"},
    {ViewDef::PropBuy, "PropBuy"},
    {ViewDef::Settlement, "Settlement"},
    {ViewDef::WaitTeam, "WaitTeam"},
    {ViewDef::CommonPrompt, "CommonPrompt"},
    {ViewDef::RinkRoom, "RinkRoom"},
    {ViewDef::Floating, "Floating"},
    {ViewDef::BackGround, "BackGround"},
    {ViewDef::MAX, "MAX"},
}};

}  // namespace

std::string_view ViewDefName(ViewDef def) {
    for (const auto& [value, name] : kNames)
        if (value == def) return name;
    return {};
}

std::optional<ViewDef> ParseViewDef(std::string_view text) {
    for (const auto& [value, name] : kNames)
        if (name == text) return value;
    std::int32_t number = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // ptr must reach the end, so "1001x" is rejected although from_chars reads 1001 from it.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    // Searching the table instead of casting keeps unlisted values out: "1001" gives Main, "1019"
    // gives nothing.
    for (const auto& [value, name] : kNames)
        if (static_cast<std::int32_t>(value) == number) return value;
    return std::nullopt;
}
