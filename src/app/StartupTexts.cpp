/*
 * Finds a start-up text by trying the loaded text table, then the packaged JSON copy in the
 * player's language, and last the caller's fallback.
 */
#include "app/StartupTexts.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <optional>

#include "app/APP.h"
#include "config/StrConfig.h"
#include "config/StrUtils.h"
#include "engine/Engine.h"

namespace {

const char* Column(LanguageType language) {
    switch (language) {
        case LanguageType::Chinese:
            return "zh";
        case LanguageType::Japan:
            return "jp";
        case LanguageType::korea:
            return "kr";
        case LanguageType::English:
            break;
    }
    // English lands here, and so does a value outside the listed languages.
    return "en";
}

// The packaged table's rows by localId, read on first use.
const nlohmann::json* PackagedRow(std::int32_t id) {
    static std::optional<std::map<std::int32_t, nlohmann::json>> rows;
    if (!rows) {
        // Set before the file is read, so a failed read leaves an empty map and is not tried again
        // on later calls.
        rows.emplace();
        std::ifstream in(Engine::Ins().assetsDir() + "/Json/StrConfig.json", std::ios::binary);
        // Parsing without exceptions: a missing or malformed file gives a discarded value, which
        // the object test below rejects.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_object() && doc.contains("datas") && doc["datas"].is_array())
            for (const auto& row : doc["datas"])
                if (row.is_object() && row.value("localId", 0) != 0) (*rows)[row.value("localId", 0)] = row;
    }
    auto it = rows->find(id);
    return it == rows->end() ? nullptr : &it->second;
}

}  // namespace

std::string StartupText(std::int32_t id, const std::string& fallback) {
    if (StrConfig::configDic.Contains(id)) return StrUtils::GetStr(id);
    if (const nlohmann::json* row = PackagedRow(id)) {
        const std::string text = row->value(Column(APP::Ins().Language), std::string());
        // An empty or absent column goes straight to the fallback; the English column is not tried
        // instead.
        if (!text.empty()) return text;
    }
    return fallback;
}
