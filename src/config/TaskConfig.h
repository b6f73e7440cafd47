/*
 * Describes the task table to the shared ConfigTable template: the row record, its field list, the
 * table's constants and its key.
 */
#pragma once
// Daily missions (key: `id`).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

struct TaskConfigItem {
    std::int32_t id = 0;
    std::int32_t name = 0;
    std::int32_t rewardCount = 0;
    std::int32_t rewardType = 0;
    bool status = false;
    std::int32_t target = 0;
    std::int32_t type = 0;
};

class TaskConfig : public ConfigTable<TaskConfig, TaskConfigItem> {
  public:
    static constexpr const char* kName = "TaskConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<TaskConfigItem>>& Fields();
    // Every id is accepted as the key, so this never fails and the error text is left untouched.
    static bool KeyOf(const TaskConfigItem& row, std::int32_t& key, std::string&) {
        key = row.id;
        return true;
    }
};
