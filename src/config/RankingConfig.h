/*
 * Describes the level table to ConfigTable, which reads the downloaded copy and stores its version
 * under kName.
 */
#pragma once
// Room and rank levels 1, 2, 3 ... in file order (key: `id`).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct RankingConfigItem {
    std::string count;
    std::string gold;
    std::string icon;
    std::int32_t id = 0;
    std::string name;
    std::int32_t score = 0;
    std::int32_t spend = 0;
    std::int32_t description = 0;
    std::string roomIcon;
};

class RankingConfig : public ConfigTable<RankingConfig, RankingConfigItem> {
  public:
    static constexpr const char* kName = "RankingConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<RankingConfigItem>>& Fields();
    // Accepts whatever `id` the row holds: neither the sequence nor a gap is checked here, and a
    // repeated id is refused later, when the row is added to the map.
    static bool KeyOf(const RankingConfigItem& row, std::int32_t& key, std::string&) {
        key = row.id;
        return true;
    }
};
