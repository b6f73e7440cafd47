#pragma once
// The eight table files of the benchmarks in a temporary folder, laid out as a client's data
// folder: <dir>/WebCache/Json/<table>.json, the packaged tables with QuestionConfig replaced by
// a generated 10,000-question table. Made once per process; the engine's data folder and the
// preferences point there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuestionTableGenerator.h"
#include "config/AbilityConfig.h"
#include "config/AchievementConfig.h"
#include "config/GuiConfig.h"
#include "config/PropConfig.h"
#include "config/QuestionConfig.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "config/TaskConfig.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"

namespace bench_tables {

namespace fs = std::filesystem;

// The whole file in one read into a string of its size.
inline std::string ReadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (got != text.size()) throw std::runtime_error("short read of " + path);
    return text;
}

// The eight table files in a temporary folder: the packaged tables, with QuestionConfig
// replaced by the generated one. Made once per process.
// Names a folder laid out by another process's Fixture; when set before the first Files(), that
// folder is used as it is and kept (the first-start benchmark's child processes).
inline std::string& ExistingDir() {
    static std::string dir;
    return dir;
}

struct Fixture {
    std::string dir;
    std::vector<std::string> names = {"GuiConfig",  "StrConfig",  "QuestionConfig", "AchievementConfig",
                                      "PropConfig", "TaskConfig", "RankingConfig",  "AbilityConfig"};
    std::string questionText;
    std::size_t totalBytes = 0;

    bool owned = true;

    Fixture() {
        if (!ExistingDir().empty()) {
            dir = ExistingDir();
            owned = false;
        } else {
            Make();
        }
        Engine::Ins().SetDataDir(dir);
        PlayerPrefs::Open(dir);
        DebugLog::SetLevel(LogLevel::Off);
    }
    void Make() {
        std::random_device rd;
        dir = (fs::temp_directory_path() / ("quiz-bench-config-" + std::to_string(rd()))).string();
        fs::create_directories(dir + "/WebCache/Json");
        questionText = MakeQuestionTable(10000);
        for (const std::string& n : names) {
            const std::string text = n == "QuestionConfig"
                                         ? questionText
                                         : ReadFile(std::string(QUIZ_ASSETS_DIR) + "/Json/" + n + ".json");
            std::ofstream(dir + "/WebCache/Json/" + n + ".json", std::ios::binary) << text;
            totalBytes += text.size();
        }
    }
    ~Fixture() {
        if (!owned) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

inline Fixture& Files() {
    static Fixture f;
    return f;
}

template <class Table>
inline void Load(const std::string& dir, const char* name) {
    std::string error;
    if (!Table::Parse(ReadFile(dir + "/WebCache/Json/" + name + ".json"), error))
        throw std::runtime_error(error);
}

inline void LoadAllTables(const std::string& dir) {
    Load<GuiConfig>(dir, "GuiConfig");
    Load<StrConfig>(dir, "StrConfig");
    Load<QuestionConfig>(dir, "QuestionConfig");
    Load<AchievementConfig>(dir, "AchievementConfig");
    Load<PropConfig>(dir, "PropConfig");
    Load<TaskConfig>(dir, "TaskConfig");
    Load<RankingConfig>(dir, "RankingConfig");
    Load<AbilityConfig>(dir, "AbilityConfig");
}

}  // namespace bench_tables
