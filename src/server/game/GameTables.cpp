/*
 * Turns three JSON tables into one GameTables and draws random question sets from it. Load passes
 * each table through ReadRows and takes numbers out of the rows with IntField, so a bad row is
 * skipped or defaulted while a bad document stops the load. Pick then works from memory alone, so
 * Load has to succeed before it.
 */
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
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next
    // check turns into an error text.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("datas") || !doc["datas"].is_array())
        return path + " is not a table document";
    rows = doc["datas"];
    return std::nullopt;
}

// A field that is absent, a string or a fraction such as 2.5 gives the fallback.
std::int32_t IntField(const nlohmann::json& row, const char* name, std::int32_t fallback) {
    auto it = row.find(name);
    if (it == row.end() || !it->is_number_integer()) return fallback;
    return it->get<std::int32_t>();
}

}  // namespace

std::vector<GameQuestion> GameTables::Pick(std::size_t count, std::mt19937& rng) const {
    // Floyd's sampling: `count` distinct indices with `count` draws, then their order shuffled
    // (the sample's own order is not uniform).
    const std::size_t n = questions.size();
    count = std::min(count, n);
    std::vector<std::size_t> picked;
    picked.reserve(count);
    // With n = 5 and count = 3, j runs 2, 3, 4. Draws of 1, 1, 0 pick 1, then 3 because 1 is
    // taken, then 0. Taking j is safe from repeats, since earlier rounds only reached j - 1.
    for (std::size_t j = n - count; j < n; ++j) {
        const std::size_t t = std::uniform_int_distribution<std::size_t>(0, j)(rng);
        if (std::find(picked.begin(), picked.end(), t) == picked.end())
            picked.push_back(t);
        else
            picked.push_back(j);
    }
    std::shuffle(picked.begin(), picked.end(), rng);
    std::vector<GameQuestion> out;
    out.reserve(count);
    for (std::size_t i : picked) out.push_back(questions[i]);
    return out;
}

// Fills out step by step, so after an error it may hold a mix of new and old tables.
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
    // The highest id sets the size, so ids 1, 2 and 4 give four fees and level 3 costs 0.
    out.fees.assign(static_cast<std::size_t>(out.roomLevels), 0);
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        const std::int32_t id = IntField(row, "id", 0);
        if (id >= 1 && id <= out.roomLevels)
            out.fees[static_cast<std::size_t>(id - 1)] = std::max(0, IntField(row, "spend", 0));
    }

    if (auto err = ReadRows(assetsDir, "PropConfig", rows)) return err;
    out.propIds.clear();
    for (const auto& row : rows)
        if (row.is_object() && IntField(row, "id", 0) > 0) out.propIds.push_back(IntField(row, "id", 0));
    return std::nullopt;
}
