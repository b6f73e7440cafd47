// The backdrop's per-frame animation, driven by fixed engine frames through APP's update list.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "UiTestEnv.h"
#include "app/APP.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "screens/shell/UIBackgroundViewController.h"

namespace {

class UIBackgroundViewTest : public UiTest {
  protected:
    // The update list is emptied before the controller is made, so that the only action in it is
    // the one the controller's view adds; the last test counts on exactly one.
    void SetUp() override {
        UiTest::SetUp();
        APP::Ins().update.clear();
        controller = std::make_unique<UIBackgroundViewController>();
        ASSERT_NE(controller->view, nullptr);
        view = controller->view;
    }
    void TearDown() override {
        UiTest::TearDown();
        controller.reset();
        APP::Ins().update.clear();
    }

    // One engine frame of `dt` seconds followed by APP's tick, as Main runs them.
    static void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            // The engine frame comes first, so the tick after it works with this frame's time
            // step.
            Engine::Ins().RunFrame(dt);
            APP::Ins().Update();
        }
    }
    static Rect Uv(Node* n) { return n->Get<RawImage>()->uvRect; }
    // The window may only move: width and height stay at one whole texture.
    static void ExpectWindow(Node* n, float x, float y, const char* what) {
        const Rect r = Uv(n);
        EXPECT_NEAR(r.x, x, 1e-5) << what;
        EXPECT_NEAR(r.y, y, 1e-5) << what;
        EXPECT_EQ(r.w, 1) << what;
        EXPECT_EQ(r.h, 1) << what;
    }

    std::unique_ptr<UIBackgroundViewController> controller;
    // Not owned here; valid only until the views are cleared or the controller is reset.
    UIBackgroundView* view = nullptr;
};

TEST_F(UIBackgroundViewTest, LayersScrollByATenthOfATexturePerSecond) {
    ViewManager::Ins().open(ViewDef::BackGround);
    const struct {
        int frames;
        float dt;
        float want;
    } cases[] = {{1, 0.5f, -0.05f}, {3, 1.0f / 60, -0.005f}, {10, 1.0f, -1.0f}};
    float expected = 0;
    for (const auto& c : cases) {
        Frames(c.frames, c.dt);
        expected += c.want;
        EXPECT_NEAR(view->rawversion, expected, 1e-5) << c.frames << " x " << c.dt;
        ExpectWindow(view->raw_star, expected, expected, "raw_star");
        ExpectWindow(view->raw_scroll1, 0, -expected, "raw_scroll1");
        ExpectWindow(view->raw_scroll2, 0, expected * 0.5f, "raw_scroll2");
    }
}

TEST_F(UIBackgroundViewTest, LongRunsShowTheSameWindowsAsTheUnfoldedOffset) {
    ViewManager::Ins().open(ViewDef::BackGround);
    // For raw_scroll2 the true offset is -1.75, a fraction of 0.25. Folding -3.5 by 2 gives -1.5,
    // halved -0.75, again 0.25. Folding by 1 could give -0.5, halved -0.25, which is 0.75 and
    // would show as a jump.
    Frames(35, 1.0f);  // 3.5 texture widths: an odd number of halves tells a fold of 1 from 2
    const float unfolded = -3.5f;
    // Taking floor, not truncation, keeps the result between 0 and 1 for negative offsets too:
    // -3.5 gives 0.5.
    auto frac = [](float v) { return v - std::floor(v); };
    EXPECT_GT(view->rawversion, -2);
    EXPECT_NEAR(frac(Uv(view->raw_star).x), frac(unfolded), 1e-4);
    EXPECT_NEAR(frac(Uv(view->raw_scroll1).y), frac(-unfolded), 1e-4);
    EXPECT_NEAR(frac(Uv(view->raw_scroll2).y), frac(unfolded * 0.5f), 1e-4);
}

// A frame adds sin(a / 2) plus 1 for the odd sprites and minus 1 for the even ones, with a as the
// angle before the frame. From 180 that is 180 + 1 + 1 = 182 and 180 - 1 + 1 = 180. From 540 the
// sine is -1, giving 540 and 538, so the angle must not be reduced to 180 first.
TEST_F(UIBackgroundViewTest, SpritesTurnByTheirQuaternionZPlusOrMinusOneDegree) {
    ViewManager::Ins().open(ViewDef::BackGround);
    // z of a turn of a degrees about the viewer's axis is sin(a / 2): 0 at 0, 1 at 180, -1 at 540.
    const struct {
        float start;
        float odd;   // Sprite1/3/5 after one frame
        float even;  // Sprite2/4 after one frame
    } cases[] = {
        {0, 1, -1},
        {180, 182, 180},
        {540, 540, 538},
        {90, 90 + 1 + std::sin(std::numbers::pi_v<float> / 4),
         90 - 1 + std::sin(std::numbers::pi_v<float> / 4)},
    };
    for (const auto& c : cases) {
        for (Node* s : {view->Sprite1, view->Sprite2, view->Sprite3, view->Sprite4, view->Sprite5})
            s->localRotation = c.start;
        Frames(1, 1.0f / 60);
        for (Node* s : {view->Sprite1, view->Sprite3, view->Sprite5})
            EXPECT_NEAR(s->localRotation, c.odd, 1e-4) << s->name() << " from " << c.start;
        for (Node* s : {view->Sprite2, view->Sprite4})
            EXPECT_NEAR(s->localRotation, c.even, 1e-4) << s->name() << " from " << c.start;
    }
}

TEST_F(UIBackgroundViewTest, StandsStillWhileClosedAndResumesFromTheSameOffset) {
    // The view has not been opened yet, so 2.5 s of frames must leave the offset, window and
    // rotation at their start values.
    Frames(5, 0.5f);
    EXPECT_EQ(view->rawversion, 0);
    EXPECT_EQ(Uv(view->raw_star), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(view->Sprite1->localRotation, 0);

    ViewManager::Ins().open(ViewDef::BackGround);
    Frames(2, 0.5f);
    ViewManager::Ins().close(ViewDef::BackGround);
    // Read after closing: two frames of 0.5 s have brought the offset to -0.1. The closed frames
    // must not change it, and one more open frame takes it to -0.15, with no catching up on the
    // time in between.
    const float offset = view->rawversion;
    const float turned = view->Sprite2->localRotation;
    EXPECT_NEAR(offset, -0.1f, 1e-6);
    Frames(5, 0.5f);
    EXPECT_EQ(view->rawversion, offset);
    EXPECT_EQ(view->Sprite2->localRotation, turned);

    ViewManager::Ins().open(ViewDef::BackGround);
    Frames(1, 0.5f);
    EXPECT_NEAR(view->rawversion, offset - 0.05f, 1e-6);
    ExpectWindow(view->raw_star, offset - 0.05f, offset - 0.05f, "raw_star");
}

TEST_F(UIBackgroundViewTest, AGoneViewLeavesAHarmlessFrameAction) {
    // Makes sure there is an action to run; with an empty list the frames below would pass without
    // checking anything.
    ASSERT_EQ(APP::Ins().update.size(), 1u);
    ViewManager::Ins().clear();
    controller.reset();
    Frames(2, 0.5f);  // would touch freed nodes if the action still held the view
}

}  // namespace
