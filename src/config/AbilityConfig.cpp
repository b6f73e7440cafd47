/*
 * Pairs each column name of an ability row with the struct member that holds its value, in a list
 * built once and shared.
 */
#include "config/AbilityConfig.h"

const std::vector<Field<AbilityConfigItem>>& AbilityConfig::Fields() {
    static const std::vector<Field<AbilityConfigItem>> fields = {
        {"bewrite", &AbilityConfigItem::bewrite}, {"id", &AbilityConfigItem::id},
        {"name", &AbilityConfigItem::name},       {"showtype", &AbilityConfigItem::showtype},
        {"type", &AbilityConfigItem::type},
    };
    return fields;
}
