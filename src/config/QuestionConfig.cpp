/*
 * Binds the JSON members of a question row to QuestionConfigItem, with names in lower case as the
 * reader's comparison needs.
 */
#include "config/QuestionConfig.h"

const std::vector<Field<QuestionConfigItem>>& QuestionConfig::Fields() {
    // Rows are matched by name, so the order here changes how many comparisons are made, not the
    // result.
    static const std::vector<Field<QuestionConfigItem>> fields = {
        {"answer", &QuestionConfigItem::answer},       {"answertype", &QuestionConfigItem::answerType},
        {"assetname", &QuestionConfigItem::assetName}, {"id", &QuestionConfigItem::id},
        {"limited", &QuestionConfigItem::limited},     {"option1", &QuestionConfigItem::option1},
        {"option2", &QuestionConfigItem::option2},     {"option3", &QuestionConfigItem::option3},
        {"option4", &QuestionConfigItem::option4},     {"showtype", &QuestionConfigItem::showtype},
        {"textid", &QuestionConfigItem::textid},       {"total", &QuestionConfigItem::total},
        {"type", &QuestionConfigItem::type},
    };
    return fields;
}
