#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/LogCapture.h"

#include "app/APP.h"
#include "app/ClientRunner.h"
#include "app/Main.h"
#include "app/StartupServices.h"
#include "config/StrUtils.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewManager.h"

namespace {

TEST(ClientRunner, HeadlessOfflineRunBuildsTheStartSceneAndEndsAfterItsFrames) {
    const auto data = std::filesystem::temp_directory_path() / ("quiz-runner-" + std::to_string(::getpid()));
    Settings s;
    s.mode = RunMode::Offline;
    s.headless = true;
    s.frames = 120;
    s.fixedStepMs = 16;
    s.version = 5;
    s.language = "Chinese";
    s.assetsDir = QUIZ_ASSETS_DIR;
    s.dataDir = data.string();
    s.logLevel = "off";
    {
        ClientRunner runner(s);
        ASSERT_EQ(runner.SetUp(), "");
        EXPECT_TRUE(std::filesystem::is_directory(data));
        EXPECT_NE(Engine::Ins().audio(), nullptr);  // recording backend when headless
        EXPECT_EQ(runner.Run(), 0);
        EXPECT_EQ(Time::frameCount(), 120);
        Node* mainNode = Engine::Ins().Find("Main");
        ASSERT_NE(mainNode, nullptr);
        Main* m = mainNode->Get<Main>();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->isOfflineRun);
        EXPECT_EQ(m->Version, 5);
        EXPECT_EQ(APP::Ins().Language, LanguageType::Chinese);  // copied by Init
        EXPECT_NE(Engine::Ins().Find("Demo"), nullptr);
        // The offline start reaches the main screens: the overlay is gone and the three views
        // are open in the order the start-up opens them.
        EXPECT_EQ(APP::Ins().loadingGO, nullptr);
        const auto& services = StartupServices::Ins();
        ASSERT_TRUE(services.isShow);
        EXPECT_TRUE(services.isShow(1017) && services.isShow(1001) && services.isShow(1002));
        // The main menu's captions come from the text table in the start-up language.
        auto* mainView = dynamic_cast<BaseEuiView*>(ViewManager::Ins().getView(ViewDef::Main));
        ASSERT_NE(mainView, nullptr);
        Text* play = mainView->FindChild<Text>("txt_Play");
        ASSERT_NE(play, nullptr);
        EXPECT_FALSE(play->text.empty());
        EXPECT_EQ(play->text, StrUtils::GetStr(1));
    }
    EXPECT_EQ(Engine::Ins().audio(), nullptr);  // the runner took its backend away
    std::filesystem::remove_all(data);
}

TEST(ClientRunner, MissingAssetsFolderIsAClearError) {
    Settings s;
    s.assetsDir = "/nonexistent/assets";
    s.dataDir = (std::filesystem::temp_directory_path() / "quiz-runner-unused").string();
    s.logLevel = "off";
    ClientRunner runner(s);
    EXPECT_NE(runner.SetUp().find("/nonexistent/assets"), std::string::npos);
}

}  // namespace

// The data folder: one the client makes is private; one the player gave keeps its mode (the
// client only warns when others can read it); a read-only one is refused with a way on.
TEST(ClientRunnerDataDir, OnlyAFolderTheClientMakesIsMadePrivate) {
    namespace fs = std::filesystem;
    // The warning comes once per folder and process: each repetition (--gtest_repeat) takes
    // folders of its own.
    static int runs = 0;
    const fs::path root = fs::temp_directory_path() /
                          ("quiz-datadir-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path made = root / "new" / "data";
    EXPECT_EQ(ClientRunner::PrepareDataDir(made.string()), "");
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);

    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    {
        LogCapture log;
        EXPECT_EQ(ClientRunner::PrepareDataDir(shared.string()), "");
        EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
        EXPECT_TRUE(log.Has("can be read by other users"));
    }
    if (::geteuid() != 0) {  // root writes anywhere
        const fs::path locked = root / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_NE(ClientRunner::PrepareDataDir(locked.string()).find("--data-dir"), std::string::npos);
        fs::permissions(locked, fs::perms::owner_all);
    }
    fs::remove_all(root);
}

// Every line, debug level included, goes to the log file in the data folder, whatever the
// console shows.
TEST(ClientRunnerLogFile, KeepsEveryLevelInTheDataFolder) {
    namespace fs = std::filesystem;
    Engine::Ins().Reset();
    StartupServices::Ins() = StartupServices{};
    const fs::path data = fs::temp_directory_path() / ("quiz-logfile-" + std::to_string(::getpid()));
    fs::remove_all(data);
    Settings s;
    s.mode = RunMode::Offline;
    s.headless = true;
    s.assetsDir = QUIZ_ASSETS_DIR;
    s.dataDir = data.string();
    s.logLevel = "error";
    {
        ClientRunner runner(s);
        ASSERT_EQ(runner.SetUp(), "");
        DebugLog::LogDebug("a trace for the file only");
        DebugLog::Log("an info line");
    }
    std::ifstream in(ClientRunner::LogFilePath(data.string()));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[debug] a trace for the file only"), std::string::npos) << text;
    EXPECT_NE(text.find("[info] an info line"), std::string::npos);
    EXPECT_EQ(fs::status(ClientRunner::LogFilePath(data.string())).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    Engine::Ins().Reset();
    fs::remove_all(data);
}
