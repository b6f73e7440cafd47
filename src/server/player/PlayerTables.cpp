/*
 * Turns JSON configuration tables into typed rows that are then looked up by id. Load passes each
 * table through Rows, which hands back the object rows or an empty array with an entry in
 * problems, and converts their cells with Text and Int. Ranking rows also go through Numbers,
 * which reduces their lists to limits per level and across all levels. The Find methods scan the
 * filled vectors.
 */
#include "server/player/PlayerTables.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using Json = nlohmann::json;

// Table cells are not typed alike across tables (a text id may be 161 or "161", a flag true or
// "1"), so each cell is read as the record member's type.
std::string Text(const Json& row, const char* key) {
    // A missing or null cell becomes an empty string. Other non-string values keep their JSON
    // spelling, so 161 becomes "161" and true becomes "true".
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Yields 0 for whatever cannot be read as a 32-bit integer, so callers cannot tell a bad or
// missing cell from a real 0.
std::int32_t Int(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return 0;
    std::int64_t v = 0;
    if (it->is_number_integer()) {
        v = it->get<std::int64_t>();
    } else if (it->is_boolean()) {
        v = it->get<bool>() ? 1 : 0;
    } else if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole string must be used up: "12" gives 12, but "12a" and " 12" give 0.
        if (ec != std::errc() || p != s.data() + s.size()) return 0;
    } else {
        return 0;
    }
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(v);
}

// "30,20,10,-5" -> the numbers; cells that are not numbers are skipped.
std::vector<std::int32_t> Numbers(const std::string& list) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    // Using <= lets an empty last cell take its turn; the final pass sets start to size + 1, which
    // ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::int32_t v = 0;
        const char* b = list.data() + start;
        while (b < list.data() + end && *b == ' ') ++b;
        auto [p, ec] = std::from_chars(b, list.data() + end, v);
        if (ec == std::errc() && p > b) out.push_back(v);
        start = end + 1;
    }
    return out;
}

// The rows of one table document {version, datas[...]}, or an empty array with a problem noted.
Json Rows(const std::string& assetsDir, const char* table, std::vector<std::string>& problems) {
    std::ifstream in(assetsDir + "/Json/" + table + ".json", std::ios::binary);
    if (!in) {
        problems.push_back(std::string(table) + ": no table file");
        return Json::array();
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, damaged text gives a discarded value, which fails the is_object
    // test below instead of throwing.
    Json doc = Json::parse(ss.str(), nullptr, false);
    if (!doc.is_object() || !doc.contains("datas") || !doc["datas"].is_array()) {
        problems.push_back(std::string(table) + ": not a table document");
        return Json::array();
    }
    Json rows = Json::array();
    for (const auto& r : doc["datas"])
        if (r.is_object()) rows.push_back(r);
    return rows;
}

}  // namespace

PlayerTables PlayerTables::Load(const std::string& assetsDir) {
    PlayerTables t;
    // The braces fill the struct by position, so the cells must stay in the order in which its
    // fields are declared.
    for (const auto& r : Rows(assetsDir, "TaskConfig", t.problems))
        t.tasks.push_back({Int(r, "id"), Text(r, "name"), Int(r, "rewardCount"), Int(r, "rewardType"),
                           Text(r, "status"), Int(r, "target"), Int(r, "type")});
    for (const auto& r : Rows(assetsDir, "AchievementConfig", t.problems))
        t.achievements.push_back({Text(r, "description"), Text(r, "icon"), Int(r, "id"), Text(r, "name"),
                                  Text(r, "status"), Int(r, "target"), Int(r, "type")});
    for (const auto& r : Rows(assetsDir, "PropConfig", t.problems))
        t.props.push_back({Text(r, "description"), Int(r, "effect"), Text(r, "icon"), Int(r, "id"),
                           Text(r, "name"), Int(r, "spend"), Text(r, "status"), Int(r, "type"),
                           Int(r, "uselimit")});
    for (const auto& r : Rows(assetsDir, "AbilityConfig", t.problems))
        t.abilities.push_back(
            {Int(r, "bewrite"), Int(r, "id"), Int(r, "name"), Int(r, "showtype"), Int(r, "type")});
    for (const auto& r : Rows(assetsDir, "RankingConfig", t.problems)) {
        // Limits start at 0 and only widen: a count of "30,20,10,-5" gives maxScores 30 and
        // minScores -5, while "30,20" leaves minScores at 0.
        Level level{Int(r, "id"), 0, 0, 0};
        for (auto g : Numbers(Text(r, "gold"))) level.maxCoins = std::max(level.maxCoins, g);
        for (auto c : Numbers(Text(r, "count"))) {
            level.maxScores = std::max(level.maxScores, c);
            level.minScores = std::min(level.minScores, c);
        }
        t.maxBattleCoins = std::max(t.maxBattleCoins, level.maxCoins);
        t.maxBattleScores = std::max(t.maxBattleScores, level.maxScores);
        t.minBattleScores = std::min(t.minBattleScores, level.minScores);
        t.levels.push_back(level);
        // Set only once a row was read, so an empty table stays distinguishable from one whose
        // limits are all 0.
        t.haveRanking = true;
    }
    return t;
}

// Returns the first match, or null. The pointer refers into the vector, so it is valid only while
// the tables live and that vector is unchanged.
const PlayerTables::Task* PlayerTables::FindTask(std::int32_t id) const {
    for (const auto& t : tasks)
        if (t.id == id) return &t;
    return nullptr;
}

const PlayerTables::Prop* PlayerTables::FindProp(std::int32_t id) const {
    for (const auto& p : props)
        if (p.id == id) return &p;
    return nullptr;
}

const PlayerTables::Level* PlayerTables::FindLevel(std::int32_t id) const {
    for (const auto& l : levels)
        if (l.id == id) return &l;
    return nullptr;
}
