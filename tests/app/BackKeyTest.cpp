// The back key (Escape): the topmost prompt or screen closes as its own close button would; only
// the main menu asks whether to quit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/BackKey.h"
#include "app/StartupServices.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "support/FakeView.h"
#include "ui/framework/ViewManager.h"

namespace {

// Registers fake views and records each click, the quit prompt included, in one list, so a single
// comparison shows which way out was taken. The members are public because the table's build
// functions reach them through a BackKeyTest reference, which protected access would not allow.
class BackKeyTest : public ::testing::Test {
  public:
    void SetUp() override {
        Engine::Ins().BindMainThread();
        ViewManager::Ins().clear();
        // The manager keeps pointers into the map, which stay valid because std::map does not move
        // its elements when others are added. try_emplace leaves an existing view as it is, so
        // SetUp can run again over the same map.
        for (ViewDef d : {ViewDef::Main, ViewDef::TopInfo, ViewDef::Setting, ViewDef::CommonPrompt,
                          ViewDef::Ranking, ViewDef::PlayerInfo, ViewDef::Floating})
            ViewManager::Ins().Register(d, &views.try_emplace(d, "view").first->second);
        saved = StartupServices::Ins().openQuitPrompt;
        StartupServices::Ins().openQuitPrompt = [this] { clicks.push_back("quit prompt"); };
    }
    void TearDown() override {
        StartupServices::Ins().openQuitPrompt = saved;
        ViewManager::Ins().clear();
    }
    // A button named `name` on `d`; `shown` false hides it, `usable` false disables it.
    void AddButton(ViewDef d, const std::string& name, bool shown = true, bool usable = true) {
        // Only views registered in SetUp can be used, since at() throws for others.
        Node* b = views.at(d).Frame()->AddChild(name);
        b->SetActive(shown);
        Button* button = b->Add<Button>();
        button->interactable = usable;
        // The name is captured by value because the listener is called after this function has
        // returned.
        button->AddListener([this, name] { clicks.push_back(name); });
    }

    std::map<ViewDef, FakeView> views;
    std::vector<std::string> clicks;
    std::function<void()> saved;
};

TEST_F(BackKeyTest, ClosesTheTopmostViewWithItsOwnCloseButton) {
    // Each row opens its views in order, presses back once and compares all clicks, so a second
    // button or an extra quit prompt fails too. In the first row the info bar and the floating
    // layer lie above the main menu but do not count as something to close.
    const struct {
        const char* what;
        std::vector<ViewDef> open;  // in opening order
        std::function<void(BackKeyTest&)> build;
        std::vector<std::string> want;
    } cases[] = {
        {"main menu only",
         {ViewDef::Main, ViewDef::TopInfo, ViewDef::Floating},
         [](BackKeyTest&) {},
         {"quit prompt"}},
        {"settings over the menu",
         {ViewDef::Main, ViewDef::Setting},
         [](BackKeyTest& t) { t.AddButton(ViewDef::Setting, "btn_close"); },
         {"btn_close"}},
        {"a question over the menu: cancel",
         {ViewDef::Main, ViewDef::CommonPrompt},
         [](BackKeyTest& t) {
             // The hidden back button must be passed over. Of the three that remain, cancel has to
             // win over both the enter button, which would accept the question, and the
             // background.
             t.AddButton(ViewDef::CommonPrompt, "btn_back", false);
             t.AddButton(ViewDef::CommonPrompt, "btn_enter");
             t.AddButton(ViewDef::CommonPrompt, "btn_clean");
             t.AddButton(ViewDef::CommonPrompt, "btn_bg");
         },
         {"btn_clean"}},
        {"a medal notice: the tap outside",
         {ViewDef::Main, ViewDef::CommonPrompt},
         [](BackKeyTest& t) {
             // With cancel hidden, the background button is the next choice.
             t.AddButton(ViewDef::CommonPrompt, "btn_clean", false);
             t.AddButton(ViewDef::CommonPrompt, "btn_bg");
         },
         {"btn_bg"}},
        {"the login choice has no way out",
         {ViewDef::CommonPrompt},
         [](BackKeyTest& t) {
             t.AddButton(ViewDef::CommonPrompt, "btn_guest_Login");
             // The background is shown but disabled, and the guest login is a choice rather than a
             // way out. Nothing is clicked, and the quit prompt stays away as well.
             t.AddButton(ViewDef::CommonPrompt, "btn_bg", true, false);
         },
         {}},
        {"a screen: its back button, not the quit prompt",
         {ViewDef::TopInfo, ViewDef::Ranking},
         [](BackKeyTest& t) { t.AddButton(ViewDef::Ranking, "btn_back"); },
         {"btn_back"}},
        {"a profile's open panel closes first",
         {ViewDef::PlayerInfo},
         [](BackKeyTest& t) {
             // Both buttons are shown and usable, so the order of preference alone decides that
             // the panel's button goes first.
             t.AddButton(ViewDef::PlayerInfo, "btn_back");
             t.AddButton(ViewDef::PlayerInfo, "btn_miaoshu_back");
         },
         {"btn_miaoshu_back"}},
    };
    for (const auto& c : cases) {
        SetUp();
        // Buttons are added before the views open, so they are in place when the back key looks
        // for them.
        c.build(*this);
        for (ViewDef d : c.open) ViewManager::Ins().open(d, {});
        HandleBackKey();
        EXPECT_EQ(clicks, c.want) << c.what;
        clicks.clear();
        TearDown();
        // The views go only after TearDown has cleared the manager, which holds pointers to them.
        // The next row then starts with views that have no buttons.
        views.clear();
    }
}

}  // namespace
