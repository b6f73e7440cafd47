// Run by scripts/smoke under Xvfb (QUIZ_SMOKE_X11=1, SDL_VIDEODRIVER=x11): the real main menu,
// top bar and backdrop in an X window, and every main-menu button pressed with the X pointer
// through SDL's event queue. With QUIZ_SMOKE_MAIN_BUTTONS (the names the running client's control
// channel listed, comma-separated) the set pressed here must be the client's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SdlSceneFixture.h"
#include "app/APP.h"
#include "config/GuiConfig.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/sdl/SdlBackend.h"
#include "screens/shell/UIBackgroundViewController.h"
#include "screens/shell/UIMainViewController.h"
#include "screens/shell/UITopInfoViewController.h"
#include "support/WaitFor.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewManager.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> SplitNames(const std::string& list) {
    std::set<std::string> out;
    std::stringstream ss(list);
    for (std::string name; std::getline(ss, name, ',');)
        if (!name.empty()) out.insert(name);
    return out;
}

// Visible, interactable buttons of the view's tree, depth first.
std::vector<Node*> TappableButtons(Node* root) {
    std::vector<Node*> out;
    root->Walk([&](Node* n) {
        auto* b = n->Get<Button>();
        if (n->name().rfind("btn_", 0) == 0 && b && b->interactable && n->IsVisible()) out.push_back(n);
        return true;
    });
    return out;
}

}  // namespace

TEST(SdlMainMenu, XvfbPointerReachesEveryMainMenuButton) {
    if (!std::getenv("QUIZ_SMOKE_X11")) GTEST_SKIP() << "only under Xvfb (scripts/smoke)";
    Engine& engine = Engine::Ins();
    engine.Reset();
    engine.BindMainThread();
    engine.SetAssetsDir(QUIZ_ASSETS_DIR);
    std::string error;
    ASSERT_TRUE(GuiConfig::Parse(ReadFile(std::string(QUIZ_ASSETS_DIR) + "/Json/GuiConfig.json"), error))
        << error;
    auto window = SdlWindowBackend::CreateWindowed(SdlWindowOptions{});
    ASSERT_TRUE(window);
    engine.LoadStartScene();  // RunWindowed would load it and drop the canvases added before
    ViewManager::Ins().Init();
    {
        // Built as start-up builds them, opened as the offline start opens them.
        UIBackgroundViewController bg;
        UIMainViewController mainMenu;
        UITopInfoViewController top;
        ASSERT_TRUE(bg.view && mainMenu.view && top.view);
        ViewManager::Ins().open(ViewDef::BackGround);
        ViewManager::Ins().open(ViewDef::Main);
        ViewManager::Ins().open(ViewDef::TopInfo, ViewParams{TopType::up});
        engine.SetWindowBackend(window.get());
        RunWindowed(3);

        const std::vector<Node*> buttons = TappableButtons(mainMenu.view->Frame());
        std::set<std::string> names;
        std::map<Node*, int> clicks;
        for (Node* b : buttons) {
            names.insert(b->name());
            // Only where the press lands counts here: the entries' own actions would open their
            // screens over the menu and take the later presses.
            b->Get<Button>()->RemoveAllListeners();
            b->Get<Button>()->AddListener([&clicks, b] { ++clicks[b]; });
        }
        for (const char* want : {"btn_play", "btn_friends_play", "btn_prop", "btn_ranking", "btn_dailytask",
                                 "btn_friends", "btn_settings", "btn_more"})
            EXPECT_TRUE(names.count(want)) << want << " is not a visible, interactable button";
        if (const char* live = std::getenv("QUIZ_SMOKE_MAIN_BUTTONS")) {
            EXPECT_EQ(names, SplitNames(live)) << "the running client lists other buttons";
        }

        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window->window(), &ww, &wh);
        window->OutputSize(ow, oh);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            Node* b = buttons[i];
            // The button's centre in window points (the output may be scaled on high-DPI screens).
            const SDL_FPoint out = window->Mapping().ToPixels(b->WorldPosition());
            const int x = static_cast<int>(out.x * static_cast<float>(ww) / static_cast<float>(ow));
            const int y = static_cast<int>(out.y * static_cast<float>(wh) / static_cast<float>(oh));
            SDL_WarpMouseInWindow(window->window(), x, y);
            ASSERT_TRUE(WaitFor([&] {
                RunWindowed(1);
                int mx = -1, my = -1;
                SDL_GetMouseState(&mx, &my);
                return std::abs(mx - x) <= 1 && std::abs(my - y) <= 1;
            })) << "the X server did not move the pointer to "
                << b->name();
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.windowID = SDL_GetWindowID(window->window());
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = x;
                e.button.y = y;
                SDL_PushEvent(&e);
            }
            EXPECT_TRUE(WaitFor([&] {
                RunWindowed(1);
                return clicks[b] > 0;
            })) << b->name()
                << " at (" << x << ", " << y << ") was not reached";
            EXPECT_EQ(clicks[b], 1) << b->name();
            int total = 0;
            for (auto& [n, c] : clicks) total += c;
            EXPECT_EQ(total, static_cast<int>(i) + 1)
                << "a press on " << b->name() << " reached another button";
            std::printf("smoke: pointer click reached %s at window point (%d, %d)\n", b->name().c_str(), x,
                        y);
        }
        engine.SetWindowBackend(nullptr);
        ViewManager::Ins().clear();
    }
    ControllerManager::Ins().clear();
    APP::Ins().update.clear();
    engine.Reset();
}
