/*
 * Describes the prop table to ConfigTable, which reads the downloaded copy and stores its version
 * under kName.
 */
#pragma once
// Items ("props") sold in the shop and fired in battle (key: `id`).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct PropConfigItem {
    std::int32_t id = 0;
    std::int32_t name = 0;
    std::string icon;
    std::int32_t type = 0;
    std::int32_t effect = 0;
    std::int32_t spend = 0;
    std::int32_t uselimit = 0;
    std::int32_t description = 0;
    bool status = false;
};

class PropConfig : public ConfigTable<PropConfig, PropConfigItem> {
  public:
    static constexpr const char* kName = "PropConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<PropConfigItem>>& Fields();
    // A row without `id` keeps the default 0 and is filed under key 0; a second such row makes
    // Parse refuse the table as a repeated key.
    static bool KeyOf(const PropConfigItem& row, std::int32_t& key, std::string&) {
        key = row.id;
        return true;
    }
};
