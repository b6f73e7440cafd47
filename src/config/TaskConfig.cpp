/*
 * Binds each lower-case member name of a task row to the record field that stores it, in one table
 * built on the first call.
 */
#include "config/TaskConfig.h"

const std::vector<Field<TaskConfigItem>>& TaskConfig::Fields() {
    static const std::vector<Field<TaskConfigItem>> fields = {
        {"id", &TaskConfigItem::id},
        {"name", &TaskConfigItem::name},
        {"rewardcount", &TaskConfigItem::rewardCount},
        {"rewardtype", &TaskConfigItem::rewardType},
        {"status", &TaskConfigItem::status},
        {"target", &TaskConfigItem::target},
        {"type", &TaskConfigItem::type},
    };
    return fields;
}
