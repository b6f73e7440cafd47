#pragma once
// The configuration tables the player service decides by: daily tasks, achievements, items,
// ranking levels and abilities, read once from <assets>/Json/<Table>.json at start. A table
// file that is missing or damaged leaves that table empty (and says so in `problems`).
#include <cstdint>
#include <string>
#include <vector>

struct PlayerTables {
    struct Task {
        std::int32_t id = 0;
        std::string name;
        std::int32_t rewardCount = 0;
        std::int32_t rewardType = 0;
        std::string status;
        std::int32_t target = 0;
        std::int32_t type = 0;
    };
    struct Achievement {
        std::string description;
        std::string icon;
        std::int32_t id = 0;
        std::string name;
        std::string status;
        std::int32_t target = 0;
        std::int32_t type = 0;
    };
    struct Prop {
        std::string description;
        std::int32_t effect = 0;
        std::string icon;
        std::int32_t id = 0;
        std::string name;
        std::int32_t spend = 0;
        std::string status;
        std::int32_t type = 0;
        std::int32_t uselimit = 0;
    };
    struct Ability {
        std::int32_t bewrite = 0;
        std::int32_t id = 0;
        std::int32_t name = 0;
        std::int32_t showtype = 0;
        std::int32_t type = 0;
    };

    std::vector<Task> tasks;
    std::vector<Achievement> achievements;
    std::vector<Prop> props;
    std::vector<Ability> abilities;
    // From the ranking levels: the most gold and the score change range one battle can bring.
    bool haveRanking = false;
    std::int32_t maxBattleCoins = 0;
    std::int32_t maxBattleScores = 0;
    std::int32_t minBattleScores = 0;
    // One ranked room level (a row of the ranking table): what one battle in it can bring.
    struct Level {
        std::int32_t id = 0;
        std::int32_t maxCoins = 0;
        std::int32_t maxScores = 0;
        std::int32_t minScores = 0;
    };
    std::vector<Level> levels;
    std::vector<std::string> problems;

    static PlayerTables Load(const std::string& assetsDir);

    const Task* FindTask(std::int32_t id) const;
    const Prop* FindProp(std::int32_t id) const;
    const Level* FindLevel(std::int32_t id) const;
};
