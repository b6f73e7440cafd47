#include "server/game/GameTables.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

std::optional<std::string> ReadRows(const std::string& assetsDir, const std::string& table,
                                    nlohmann::json& rows) {
    const std::string path = assetsDir + "/Json/" + table + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("datas") || !doc["datas"].is_array())
        return path + " is not a table document";
    rows = doc["datas"];
    return std::nullopt;
}

std::int32_t IntField(const nlohmann::json& row, const char* name, std::int32_t fallback) {
    auto it = row.find(name);
    if (it == row.end() || !it->is_number_integer()) return fallback;
    return it->get<std::int32_t>();
}

}  // namespace

std::optional<std::string> GameTables::Load(const std::string& assetsDir, int questionsPerBattle,
                                            GameTables& out) {
    nlohmann::json rows;
    if (auto err = ReadRows(assetsDir, "QuestionConfig", rows)) return err;
    out.questions.clear();
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        const std::int32_t id = IntField(row, "id", 0);
        if (id <= 0) continue;
        out.questions.push_back({id, std::max(1, IntField(row, "limited", 10))});
    }
    if (static_cast<int>(out.questions.size()) < questionsPerBattle)
        return "QuestionConfig holds " + std::to_string(out.questions.size()) +
               " questions; a battle needs " + std::to_string(questionsPerBattle);

    if (auto err = ReadRows(assetsDir, "RankingConfig", rows)) return err;
    out.roomLevels = 0;
    for (const auto& row : rows)
        if (row.is_object()) out.roomLevels = std::max(out.roomLevels, IntField(row, "id", 0));
    if (out.roomLevels <= 0) return "RankingConfig has no room level";

    if (auto err = ReadRows(assetsDir, "PropConfig", rows)) return err;
    out.propIds.clear();
    for (const auto& row : rows)
        if (row.is_object() && IntField(row, "id", 0) > 0) out.propIds.push_back(IntField(row, "id", 0));
    return std::nullopt;
}
