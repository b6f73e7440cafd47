/*
 * Wraps gtest's set-up and tear-down around the process-wide engine singleton, so tests sharing it
 * start from a reset state. SetUp resets the engine before pointing it at the two folders, then
 * drops cached resources. TearDown resets again while both folders still exist, since they are
 * members and go only with the fixture object.
 */
#pragma once
// A clean engine per test, with its own temporary assets and data folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quiz-engine-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable string.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
    // Writes a file below the folder, creating its parent folders.
    std::string Write(const std::string& rel, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(path_) / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

  private:
    std::string path_;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine& e = Engine::Ins();
        e.Reset();
        e.SetAssetsDir(assets.path());
        e.SetDataDir(data.path());
        Resources::UnloadUnused();
    }
    void TearDown() override {
        Engine::Ins().Reset();
        Resources::UnloadUnused();
    }
    Engine& engine() { return Engine::Ins(); }
    TempDir assets;
    TempDir data;
};
