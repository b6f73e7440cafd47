#pragma once
// Shared set-up of the interface tests: the packaged assets, the interface table, the layer
// canvases, and a clean view and controller registry around each test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/APP.h"
#include "config/GuiConfig.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewManager.h"

inline std::string ReadAssetText(const std::string& relative) {
    std::ifstream in(std::string(QUIZ_ASSETS_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Loads the packaged interface table (or `text` instead of it).
inline void LoadGuiConfig(const std::string& text = ReadAssetText("Json/GuiConfig.json")) {
    std::string error;
    ASSERT_TRUE(GuiConfig::Parse(text, error)) << error;
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine& engine = Engine::Ins();
        engine.BindMainThread();
        engine.SetAssetsDir(QUIZ_ASSETS_DIR);
        LoadGuiConfig();
        ViewManager::Ins().Init();
        Reset();
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        ViewManager::Ins().clear();
        ControllerManager::Ins().clear();
        APP::Ins().FirstRun = true;
    }
};
