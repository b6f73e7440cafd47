#pragma once
// What the game server reads from the packaged configuration tables: the questions it asks
// (id and time limit), the room levels of the ranking table and the prop ids. Read once at start.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

struct GameQuestion {
    std::int32_t id = 0;
    std::int32_t limited = 10;  // seconds the client gives to answer
};

struct GameTables {
    std::vector<GameQuestion> questions;
    int roomLevels = 0;              // levels 1..roomLevels
    std::vector<std::int32_t> fees;  // entry fee in gold of level i + 1 (RankingConfig spend)
    std::vector<std::int32_t> propIds;

    // Reads <assetsDir>/Json/{QuestionConfig,RankingConfig,PropConfig}.json. An error text when a
    // table is missing or unreadable, or holds fewer questions than one battle needs.
    // `count` different questions in random order, drawn without copying or shuffling the whole
    // pool: the cost depends on `count`, not on the size of the table. count <= questions.size().
    std::vector<GameQuestion> Pick(std::size_t count, std::mt19937& rng) const;

    static std::optional<std::string> Load(const std::string& assetsDir, int questionsPerBattle,
                                           GameTables& out);
};
