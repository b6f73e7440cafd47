/*
 * Describes the ability table to the shared ConfigTable base through its row type, its static
 * constants, its column list and its key function.
 */
#pragma once
// Player abilities shown as bars on the profile (key: `id`).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct AbilityConfigItem {
    std::string bewrite;
    std::int32_t id = 0;
    std::string name;
    std::int32_t showtype = 0;
    std::int32_t type = 0;
};

class AbilityConfig : public ConfigTable<AbilityConfig, AbilityConfigItem> {
  public:
    static constexpr const char* kName = "AbilityConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<AbilityConfigItem>>& Fields();
    // Hands the key back through `key` and leaves the string parameter alone. It accepts every
    // row, including one whose id is still the default 0.
    static bool KeyOf(const AbilityConfigItem& row, std::int32_t& key, std::string&) {
        key = row.id;
        return true;
    }
};
