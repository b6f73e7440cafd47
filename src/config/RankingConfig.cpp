/*
 * Binds the JSON members of a level row to RankingConfigItem; the kind of each target decides the
 * conversion, so a bare 500 becomes "500" in `gold` but 500 in `score`.
 */
#include "config/RankingConfig.h"

const std::vector<Field<RankingConfigItem>>& RankingConfig::Fields() {
    static const std::vector<Field<RankingConfigItem>> fields = {
        {"count", &RankingConfigItem::count},       {"gold", &RankingConfigItem::gold},
        {"icon", &RankingConfigItem::icon},         {"id", &RankingConfigItem::id},
        {"name", &RankingConfigItem::name},         {"score", &RankingConfigItem::score},
        {"spend", &RankingConfigItem::spend},       {"description", &RankingConfigItem::description},
        {"roomicon", &RankingConfigItem::roomIcon},
    };
    return fields;
}
