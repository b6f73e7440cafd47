/*
 * Describes the question table to ConfigTable, which reads the downloaded copy and stores its
 * version under kName.
 */
#pragma once
// Quiz questions (key: `id`, as the game server sends it).
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTable.h"

// The numeric defaults matter: a member that is absent or null in a row keeps the 0 set here,
// because the reader writes nothing for it.
struct QuestionConfigItem {
    std::int32_t answer = 0;
    std::int32_t answerType = 0;
    std::string assetName;
    std::int32_t id = 0;
    std::int32_t limited = 0;
    std::int32_t option1 = 0;
    std::int32_t option2 = 0;
    std::int32_t option3 = 0;
    std::int32_t option4 = 0;
    std::int32_t showtype = 0;
    std::int32_t textid = 0;
    std::int32_t total = 0;
    std::int32_t type = 0;
};

class QuestionConfig : public ConfigTable<QuestionConfig, QuestionConfigItem> {
  public:
    static constexpr const char* kName = "QuestionConfig";
    static constexpr std::string_view kRowsMember = "datas";
    static constexpr bool kHasVersion = true;
    static constexpr bool kLocal = false;
    static const std::vector<Field<QuestionConfigItem>>& Fields();
    // Needs no check of its own, as the reader has already refused an `id` outside int32.
    static bool KeyOf(const QuestionConfigItem& row, std::int32_t& key, std::string&) {
        key = row.id;
        return true;
    }
};
