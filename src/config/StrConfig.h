/*
 * Describes the text table to ConfigTable, which reads the downloaded copy and stores its version
 * under kName.
 */
#pragma once
// Localized texts (key: `localId`, the text id StrUtils::GetStr takes).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct StrConfigItem {
    std::int32_t id = 0;
    std::string zh;
    std::string en;
    std::string jp;
    std::string kr;
    std::int32_t localId = 0;
};

class StrConfig : public ConfigTable<StrConfig, StrConfigItem> {
  public:
    static constexpr const char* kName = "StrConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<StrConfigItem>>& Fields();
    // The key is `localId`, not `id`: two rows may share an `id`, but a repeated `localId` makes
    // Parse refuse the table.
    static bool KeyOf(const StrConfigItem& row, std::int32_t& key, std::string&) {
        key = row.localId;
        return true;
    }
};
