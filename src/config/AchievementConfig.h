/*
 * Describes the medal table to the shared ConfigTable base through its row type, its static
 * constants, its column list and its key function.
 */
#pragma once
// Medals (key: `id`).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct AchievementConfigItem {
    std::int32_t id = 0;
    // A number here, like `description` below, whereas the ability table's `name` is text.
    std::int32_t name = 0;
    std::string icon;
    std::int32_t type = 0;
    std::int32_t target = 0;
    std::int32_t description = 0;
    bool status = false;
};

class AchievementConfig : public ConfigTable<AchievementConfig, AchievementConfigItem> {
  public:
    static constexpr const char* kName = "AchievementConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<AchievementConfigItem>>& Fields();
    // Uses the integer key only. It returns true without checking the id, so a row with id 0 is
    // accepted as well.
    static bool KeyOf(const AchievementConfigItem& row, std::int32_t& key, std::string&) {
        key = row.id;
        return true;
    }
};
