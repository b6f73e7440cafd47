/*
 * Binds the JSON members of a prop row to PropConfigItem; the names stand in lower case because
 * the reader folds the document's spelling, not this one.
 */
#include "config/PropConfig.h"

const std::vector<Field<PropConfigItem>>& PropConfig::Fields() {
    static const std::vector<Field<PropConfigItem>> fields = {
        {"id", &PropConfigItem::id},
        {"name", &PropConfigItem::name},
        {"icon", &PropConfigItem::icon},
        {"type", &PropConfigItem::type},
        {"effect", &PropConfigItem::effect},
        {"spend", &PropConfigItem::spend},
        {"uselimit", &PropConfigItem::uselimit},
        {"description", &PropConfigItem::description},
        {"status", &PropConfigItem::status},
    };
    return fields;
}
