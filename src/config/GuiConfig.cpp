/*
 * Maps the members of a view row to GuiConfigItem and turns its text `id` into the integer key of
 * the row map.
 */
#include "config/GuiConfig.h"

#include <charconv>

const std::vector<Field<GuiConfigItem>>& GuiConfig::Fields() {
    static const std::vector<Field<GuiConfigItem>> fields = {
        {"id", &GuiConfigItem::id},
        {"resname", &GuiConfigItem::ResName},
        {"text", &GuiConfigItem::text},
        {"exclusion", &GuiConfigItem::exclusion},
        {"hidemainui", &GuiConfigItem::hidemainui},
        {"readytoload", &GuiConfigItem::ReadyToLoad},
        {"switchsceneisclose", &GuiConfigItem::switchSceneIsClose},
        {"showloading", &GuiConfigItem::showloading},
        {"audioofopen", &GuiConfigItem::AudioOfOpen},
        {"audioofclose", &GuiConfigItem::AudioOfClose},
        {"cantotop", &GuiConfigItem::CanToTop},
    };
    return fields;
}

bool GuiConfig::KeyOf(const GuiConfigItem& row, std::int32_t& key, std::string& error) {
    const char* first = row.id.data();
    const char* last = first + row.id.size();
    auto [end, ec] = std::from_chars(first, last, key);
    // The whole text has to be one int32: "12" gives 12, while "", "12a", " 12" and "2147483648"
    // are refused, and with them the whole table. "7" and "07" give the same key, so the second
    // row fails as repeated.
    if (row.id.empty() || ec != std::errc() || end != last) {
        error = "id \"" + row.id + "\" is not a decimal view number";
        return false;
    }
    return true;
}
