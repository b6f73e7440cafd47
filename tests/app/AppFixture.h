/*
 * Puts the process-wide singletons into a known state before each derived test and cleans up after
 * it. SetUp resets the engine first and then gives it folders and an audio backend, before
 * clearing hooks, log, APP fields and timers. TearDown resets the shared state while the fixture's
 * members still exist, and only then deletes the folder.
 */
#pragma once
// A fresh engine, preferences folder, sound recorder and start-up hooks for each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/APP.h"
#include "app/Logger.h"
#include "app/StartupServices.h"
#include "app/TimerManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "support/StateReset.h"

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine& e = Engine::Ins();
        e.Reset();
        e.BindMainThread();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep test processes running side by side out of
        // each other's folders.
        dir =
            std::filesystem::temp_directory_path() / ("quiz-app-" + std::string(info->test_suite_name()) +
                                                      "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        e.SetAssetsDir(QUIZ_ASSETS_DIR);
        e.SetDataDir((dir / "data").string());
        PlayerPrefs::DeleteAll();
        e.SetAudioBackend(&audio);
        StartupServices::Ins() = StartupServices{};
        Logger::Clear();
        APP& app = APP::Ins();
        app.update.clear();
        app.loadingGO = nullptr;
        app.FirstRun = true;
        app.googlePlayID.clear();
        TimerManager::Ins().Reset();
    }
    void TearDown() override {
        StateReset::Run();  // while the sound recorder lives: views and controllers, then the engine
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, so cleanup trouble does
        // not fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    // A private assets folder holding empty sound files of these names under Audio/system/.
    void UseSoundAssets(std::initializer_list<const char*> names) {
        // This replaces the assets folder chosen in SetUp for the rest of the test. The files hold
        // just the four letters RIFF, enough to be found but not to be decoded.
        auto folder = dir / "assets" / "Audio" / "system";
        std::filesystem::create_directories(folder);
        for (const char* n : names) std::ofstream(folder / (std::string(n) + ".wav")) << "RIFF";
        Engine::Ins().SetAssetsDir((dir / "assets").string());
    }

    std::filesystem::path dir;
    // The engine gets a plain pointer to this member, so it must live until the reset in TearDown
    // has run.
    RecordingAudioBackend audio;
};
