#pragma once
// Set-up of the shell screen tests: a fresh engine with the packaged assets and tables, the
// layer canvases, a sound recorder, analytics kept in memory, game-server sends captured, and a
// fresh local player. Frames advance a fixed step, so timers are driven without sleeping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/APP.h"
#include "app/Clock.h"
#include "app/EventMgrHelper.h"
#include "app/TimerManager.h"
#include "config/RankingConfig.h"
#include "config/StrConfig.h"
#include "config/TaskConfig.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Ui.h"
#include "game/ConnectManager.h"
#include "net/http/PlayerManager.h"
#include "platform/AnalyticsSdk.h"
#include "rpc/RpcTypes.h"
#include "support/FakeView.h"
#include "support/ScreenTestEnv.h"
#include "support/StateReset.h"
#include "ui/UiTestEnv.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"

class ShellTest : public ScreenTest<::testing::Test> {
  protected:
    void SetUp() override {
        Engine& e = Engine::Ins();
        e.Reset();
        e.BindMainThread();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            std::filesystem::temp_directory_path() / ("quiz-shell-" + std::string(info->test_suite_name()) +
                                                      "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        e.SetAssetsDir(QUIZ_ASSETS_DIR);
        e.SetDataDir(dir.string());
        PlayerPrefs::DeleteAll();
        e.SetAudioBackend(&audio);
        APP::Ins().Language = LanguageType::English;
        LoadGuiConfig();
        LoadTable<StrConfig>("Json/StrConfig.json");
        LoadTable<TaskConfig>("Json/TaskConfig.json");
        LoadTable<RankingConfig>("Json/RankingConfig.json");
        ViewManager::Ins().Init();
        ViewManager::Ins().clear();
        ControllerManager::Ins().clear();
        APP::Ins().update.clear();
        TimerManager::Ins().Reset();
        Clock::Ins().Init();  // the engine's game time starts again at 0
        AnalyticsSdk::Ins().Init("shell-test", dir.string());
        CaptureSends(sent);
        PlayerManager::Ins().GetPlayer() = Player(true);
    }
    void TearDown() override {
        AnalyticsSdk::Ins().Init("", dir.string());
        StateReset::Run();  // while the sound recorder lives: views and controllers, then the engine
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static bool Shown(Node* n) { return n && n->IsVisible(); }

    // Names of the analytics events sent since set-up, oldest first.
    static std::vector<std::string> Analytics() {
        std::vector<std::string> out;
        for (const auto& e : AnalyticsSdk::Ins().Sent()) out.push_back(e.name);
        return out;
    }
    // How often a sound of that name was started.
    int Plays(const std::string& sound) const { return PlayCount(audio, sound); }
    static Player& Me() { return PlayerManager::Ins().GetPlayer(); }

    std::filesystem::path dir;
    RecordingAudioBackend audio;
};

// A fixture for one shell screen: its controller made (building the view) after the common
// set-up, and destroyed before the engine and its canvases go.
template <class Controller>
class ShellScreenTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        controller = std::make_unique<Controller>();
        ASSERT_NE(controller->view, nullptr);
        v = controller->view;
    }
    void TearDown() override {
        controller.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<Controller> controller;
    decltype(Controller::view) v = nullptr;
};
