/*
 * Binds the JSON members of a text row, four languages and two numbers, to StrConfigItem by
 * lower-case name.
 */
#include "config/StrConfig.h"

const std::vector<Field<StrConfigItem>>& StrConfig::Fields() {
    static const std::vector<Field<StrConfigItem>> fields = {
        {"id", &StrConfigItem::id}, {"zh", &StrConfigItem::zh}, {"en", &StrConfigItem::en},
        {"jp", &StrConfigItem::jp}, {"kr", &StrConfigItem::kr}, {"localid", &StrConfigItem::localId},
    };
    return fields;
}
