/*
 * Builds run-time strings in two steps: TextOr picks the table text for the current language or
 * the caller's fallback, and Fill then puts values into its numbered placeholders. Ordinal and
 * PlaceOf chain the two, and Ordinal's result becomes PlaceOf's first value.
 */
#include "screens/battle/BattleTexts.h"

#include "app/APP.h"
#include "config/StrConfig.h"

namespace BattleTexts {

std::string TextOr(std::int32_t id, const std::string& fallback) {
    const StrConfigItem* row = StrConfig::Get(id);
    if (!row) return fallback;
    // English is the starting choice, so a language outside the four cases also reads the English
    // column.
    const std::string* text = &row->en;
    switch (APP::Ins().Language) {
        case LanguageType::English:
            break;
        case LanguageType::Chinese:
            text = &row->zh;
            break;
        case LanguageType::Japan:
            text = &row->jp;
            break;
        case LanguageType::korea:
            text = &row->kr;
            break;
    }
    return text->empty() ? fallback : *text;
}

std::string Fill(std::string pattern, std::initializer_list<std::string> values) {
    std::size_t i = 0;
    for (const std::string& v : values) {
        const std::string key = "{" + std::to_string(i++) + "}";
        // Each placeholder once; a value that itself contains a placeholder is left as it is.
        if (const std::size_t at = pattern.find(key); at != std::string::npos) pattern.replace(at, key.size(), v);
    }
    return pattern;
}

std::string Ordinal(std::int32_t place) {
    // 11, 12 and 13 take "th" despite their last digit: 112 gives tens 12, so suffix stays 3,
    // while 21 gives suffix 0 and "21st".
    const std::int32_t tens = place % 100;
    int suffix = 3;  // th
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1)
            suffix = 0;
        else if (place % 10 == 2)
            suffix = 1;
        else if (place % 10 == 3)
            suffix = 2;
    }
    static const char* const kEnglish[] = {"{0}st", "{0}nd", "{0}rd", "{0}th"};
    // The suffix is added to the id, so the four ordinal texts must keep consecutive ids in this
    // order.
    return Fill(TextOr(kOrdinal1 + suffix, kEnglish[suffix]), {std::to_string(place)});
}

std::string PlaceOf(std::int32_t place, std::int32_t players, bool tied) {
    const std::string pattern = tied ? TextOr(kTiedPlaceOf, "Tied {0} of {1}") : TextOr(kPlaceOf, "{0} of {1}");
    return Fill(pattern, {Ordinal(place), std::to_string(players)});
}

}  // namespace BattleTexts
