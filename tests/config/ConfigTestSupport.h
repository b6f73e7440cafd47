/*
 * Gives tests a throwaway data folder and plain helpers to read and write whole files in it. A
 * TempDataDir has to exist before code that uses the engine's paths or the preferences runs, and
 * has to outlive the reads it starts.
 */
#pragma once
// A private data folder per test: the engine's data folder and the preferences point into it.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"

struct TempDataDir {
    std::string path;
    TempDataDir() {
        std::random_device rd;
        path = (std::filesystem::temp_directory_path() /
                ("quiz-config-" + std::to_string(rd()) + std::to_string(rd())))
                   .string();
        std::filesystem::create_directories(path);
        Engine::Ins().SetDataDir(path);
        Engine::Ins().SetAssetsDir(QUIZ_ASSETS_DIR);
        PlayerPrefs::Open(path);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would delete the same folder a second time, while the first owner may still need it.
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
};

// Returns an empty string for a file that cannot be opened, so a missing file looks like an empty
// one.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces earlier content. The stream is a temporary that closes at the end of the statement, so
// a read right after sees the full text.
inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
