// The --bot player against stand-in screens: it closes every prompt it meets, waits out an empty
// strength bar instead of knocking on a ranked room it cannot pay for, and ends the run after the
// battles it was asked to play.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "control/AutoPlayer.h"
#include "control/ControlChannel.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "support/FakeView.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewManager.h"

namespace {

class AutoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Ins().Reset();
        Engine::Ins().BindMainThread();
        ViewManager::Ins().clear();
        for (auto& [def, view] : views) ViewManager::Ins().Register(def, &view);
        ControlChannel::SetPlayerProvider([this](std::string&) {
            return nlohmann::json{{"uid", 7}, {"physicalstrength", strength}, {"fight_count", fights}}.dump();
        });
        AutoPlayer::Ins().Reset();
    }
    void TearDown() override {
        ControlChannel::SetPlayerProvider(nullptr);
        ViewManager::Ins().clear();
        Engine::Ins().Reset();
    }

    // A button on `def`'s stand-in that records its clicks under "<view>/<name>".
    void AddButton(ViewDef def, const std::string& name) {
        Node* b = views.at(def).Frame()->AddChild(name);
        b->size = {200, 100};
        b->Add<Button>()->AddListener(
            [this, def, name] { clicks.push_back(std::to_string(int(def)) + "/" + name); });
    }
    static void Show(ViewDef def, bool shown = true) {
        if (shown)
            ViewManager::Ins().open(def, {});
        else
            ViewManager::Ins().close(def, {});
    }
    std::string Clicked(ViewDef def, const std::string& name) const {
        return std::to_string(int(def)) + "/" + name;
    }

    std::map<ViewDef, FakeView> views = [] {
        std::map<ViewDef, FakeView> m;
        for (ViewDef d : {ViewDef::Main, ViewDef::RinkRoom, ViewDef::CommonPrompt, ViewDef::Settlement})
            m.try_emplace(d, "view");
        return m;
    }();
    std::vector<std::string> clicks;
    int strength = 5;
    int fights = 0;
};

TEST_F(AutoPlayerTest, ClosesAPromptThatOnlyATapOutsideCloses) {
    AddButton(ViewDef::CommonPrompt, "btn_bg");  // a medal notice: no confirm, no cancel
    AddButton(ViewDef::Main, "btn_play");
    Show(ViewDef::Main);
    Show(ViewDef::CommonPrompt);
    AutoPlayer::Ins().Step();
    ASSERT_EQ(clicks, std::vector<std::string>{Clicked(ViewDef::CommonPrompt, "btn_bg")});
}

TEST_F(AutoPlayerTest, WaitsOutAnEmptyStrengthBarAndPlaysOnWhenAPointComes) {
    AddButton(ViewDef::Main, "btn_play");
    AddButton(ViewDef::RinkRoom, "btn_bronze");
    AddButton(ViewDef::RinkRoom, "btn_back");
    strength = 0;
    // In the room list with nothing to pay with: back to the main menu, and no room is tried.
    Show(ViewDef::RinkRoom);
    AutoPlayer::Ins().Step();
    EXPECT_EQ(clicks, std::vector<std::string>{Clicked(ViewDef::RinkRoom, "btn_back")});
    Show(ViewDef::RinkRoom, false);
    Show(ViewDef::Main);
    clicks.clear();
    for (int i = 0; i < 20; ++i) AutoPlayer::Ins().Step();
    EXPECT_TRUE(clicks.empty()) << clicks.front();
    EXPECT_TRUE(AutoPlayer::Ins().waitingForStrength());

    strength = 1;  // the top bar's count-down granted a point
    AutoPlayer::Ins().Step();
    EXPECT_EQ(clicks, std::vector<std::string>{Clicked(ViewDef::Main, "btn_play")});
    EXPECT_FALSE(AutoPlayer::Ins().waitingForStrength());
}

TEST_F(AutoPlayerTest, QuitsOnceTheLastWantedBattleIsReported) {
    AutoPlayer::Ins().Reset(1);
    AddButton(ViewDef::Settlement, "btn_result_back");
    AddButton(ViewDef::Settlement, "btn_reset_play");
    Show(ViewDef::Settlement);
    AutoPlayer::Ins().Step();  // the detailed panel, which reports the battle
    EXPECT_EQ(clicks, std::vector<std::string>{Clicked(ViewDef::Settlement, "btn_result_back")});
    EXPECT_EQ(AutoPlayer::Ins().battlesFinished(), 1);
    views.at(ViewDef::Settlement).Frame()->FindDirect("btn_result_back")->SetActive(false);

    // Not before the service has counted the battle, and never into another one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(AutoPlayer::Ins().Step(), "");
    fights = 1;
    EXPECT_EQ(AutoPlayer::Ins().Step(), "quit");
    Engine::Ins().RunFrame(0.016f);
    EXPECT_TRUE(Engine::Ins().quitRequested());
    EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
