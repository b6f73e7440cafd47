/*
 * Pairs each column name of a medal row with the struct member that holds its value; a column
 * added to the struct needs its pair here too.
 */
#include "config/AchievementConfig.h"

const std::vector<Field<AchievementConfigItem>>& AchievementConfig::Fields() {
    static const std::vector<Field<AchievementConfigItem>> fields = {
        {"id", &AchievementConfigItem::id},         {"name", &AchievementConfigItem::name},
        {"icon", &AchievementConfigItem::icon},     {"type", &AchievementConfigItem::type},
        {"target", &AchievementConfigItem::target}, {"description", &AchievementConfigItem::description},
        {"status", &AchievementConfigItem::status},
    };
    return fields;
}
