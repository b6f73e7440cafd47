// Mouse and touch on the drawn scene: which node a press reaches, clicks, sliders and scroll drags.
#include <gtest/gtest.h>

#include "SdlSceneFixture.h"

namespace {

// The tests turn canvas positions into window pixels, build SDL mouse, touch and wheel events from
// them and pass these straight to the backend. Results are read from click counters, component
// values and scroll callbacks. A gesture is a series of events, so a test can change the scene
// between press and release. The scenes are laid out so that the position alone decides which node
// should react.
class SdlInput : public SdlScene {
  protected:
    Node* ButtonAt(Node* parent, const std::string& name, Vec2 pos, Vec2 size, int* clicks) {
        Node* n = Box(parent, name, pos, size, 0x808080);
        // The listener keeps the pointer and not the count, so the counter must live as long as
        // the button can still be clicked.
        n->Add<Button>()->AddListener([clicks] { ++*clicks; });
        return n;
    }
    void Mouse(Uint32 type, Vec2 canvas) {
        const SDL_FPoint p = Px(canvas);
        // The zeroed event leaves the mouse id at 0, which marks it as a real mouse and not as
        // SDL's copy of a touch.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(p.x);
            e.motion.y = static_cast<int>(p.y);
            // Motion is sent with the left button held, as it is during a drag.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(p.x);
            e.button.y = static_cast<int>(p.y);
        }
        backend->HandleEvent(e);
    }
    void Tap(Vec2 canvas) {
        Mouse(SDL_MOUSEBUTTONDOWN, canvas);
        Mouse(SDL_MOUSEBUTTONUP, canvas);
    }
    void Finger(Uint32 type, Vec2 canvas, SDL_FingerID id = 7) {
        const SDL_FPoint p = Px(canvas);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        // SDL gives touch positions as fractions of the window from 0 to 1, so pixels are divided
        // by the window size.
        e.tfinger.x = p.x / kWidth;
        e.tfinger.y = p.y / kHeight;
        backend->HandleEvent(e);
    }
};

}  // namespace

TEST_F(SdlInput, TheTopmostButtonUnderThePointerGetsTheClick) {
    int below = 0, above = 0, other = 0;
    // The lower button spans x from -200 to 200 and the upper one from -100 to 300. So x = 150
    // lies in both and x = -150 only in the lower one.
    ButtonAt(root.get(), "btn_below", {0, 0}, {400, 200}, &below);
    ButtonAt(root.get(), "btn_above", {100, 0}, {400, 200}, &above);
    ButtonAt(root.get(), "btn_other", {0, -600}, {200, 200}, &other);
    Tap({150, 0});  // where both overlap
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Tap({-150, 0});  // only the lower one there
    EXPECT_EQ(below, 1);
    Tap({0, -600});
    EXPECT_EQ(other, 1);
    Tap({0, 700});  // empty canvas
    // Three taps have landed on buttons so far, so a total of 3 shows that the tap on the empty
    // canvas clicked nothing.
    EXPECT_EQ(above + below + other, 3);
}

TEST_F(SdlInput, WhatCoversAButtonDecidesWhetherItIsReached) {
    const struct {
        const char* name;
        void (*cover)(Node* top);
        int wantBelow;
    } cases[] = {
        {"non-interactable button on top blocks", [](Node* top) { top->Get<Button>()->interactable = false; },
         0},
        {"raycast image on top blocks", [](Node* top) { top->RemoveComponent(top->Get<Button>()); }, 0},
        {"image that is no raycast target lets it through",
         [](Node* top) {
             top->RemoveComponent(top->Get<Button>());
             top->Get<Image>()->raycastTarget = false;
         },
         1},
        {"hidden button on top lets it through", [](Node* top) { top->SetActive(false); }, 1},
    };
    for (const auto& c : cases) {
        // Each case gets a new tree, since the covers remove components and hide nodes for good.
        root = std::make_unique<Node>("Canvas");
        root->size = {1080, 1920};
        int below = 0, above = 0;
        ButtonAt(root.get(), "btn_below", {0, 0}, {400, 400}, &below);
        Node* top = ButtonAt(root.get(), "btn_top", {0, 0}, {400, 400}, &above);
        c.cover(top);
        Tap({0, 0});
        EXPECT_EQ(below, c.wantBelow) << c.name;
        // The upper button must not count a click in any case: its button is disabled, removed or
        // hidden before the tap.
        EXPECT_EQ(above, 0) << c.name;
    }
}

TEST_F(SdlInput, AClickNeedsTheReleaseInsideTheButtonAndAVisibleInteractableButton) {
    int clicks = 0;
    Node* b = ButtonAt(root.get(), "btn_ok", {0, 0}, {300, 300}, &clicks);
    Mouse(SDL_MOUSEBUTTONDOWN, {0, 0});
    // The button reaches 150 units from its centre, so y = 400 is well outside it.
    Mouse(SDL_MOUSEMOTION, {0, 400});
    Mouse(SDL_MOUSEBUTTONUP, {0, 400});
    EXPECT_EQ(clicks, 0) << "released outside";
    Mouse(SDL_MOUSEBUTTONDOWN, {0, 0});
    // The change comes between press and release, so a click decided at the press alone would be
    // counted wrongly.
    b->Get<Button>()->interactable = false;
    Mouse(SDL_MOUSEBUTTONUP, {0, 0});
    EXPECT_EQ(clicks, 0) << "made non-interactable while pressed";
    b->Get<Button>()->interactable = true;
    Mouse(SDL_MOUSEBUTTONDOWN, {0, 0});
    b->SetActive(false);
    Mouse(SDL_MOUSEBUTTONUP, {0, 0});
    EXPECT_EQ(clicks, 0) << "hidden while pressed";
    b->SetActive(true);
    // A child label of the button passes the press to it.
    Node* label = b->AddChild("txt_ok");
    label->size = {200, 100};
    // The label's image covers the centre of the button, so the tap meets the label first and has
    // to be passed up to its parent.
    label->Add<Image>();
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInput, TouchTapsClickAndOnlyTheFirstFingerCounts) {
    int clicks = 0, other = 0;
    ButtonAt(root.get(), "btn_ok", {0, 0}, {300, 300}, &clicks);
    ButtonAt(root.get(), "btn_other", {0, -600}, {300, 300}, &other);
    // The second finger goes down and up while the first is still held. It must neither click the
    // other button nor end the first finger's press.
    Finger(SDL_FINGERDOWN, {0, 0}, 1);
    Finger(SDL_FINGERDOWN, {0, -600}, 2);  // a second finger meanwhile
    Finger(SDL_FINGERUP, {0, -600}, 2);
    Finger(SDL_FINGERUP, {0, 0}, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
    // The mouse copy SDL makes of a touch is ignored, so a tap is not counted twice.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(Px({0, 0}).x);
    e.button.y = static_cast<int>(Px({0, 0}).y);
    backend->HandleEvent(e);
    // Only the type changes, so the release keeps the touch mouse id and the position of the
    // press.
    e.type = SDL_MOUSEBUTTONUP;
    backend->HandleEvent(e);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInput, TogglesFlipAndSlidersFollowThePointer) {
    Node* t = Box(root.get(), "btn_Toggle_music", {0, 600}, {200, 200}, 0x808080);
    auto* toggle = t->Add<Toggle>();
    Node* s = Box(root.get(), "sli_Slider_sound", {0, 0}, {800, 100}, 0x808080);
    auto* slider = s->Add<Slider>();
    // Starts at a value outside the slider's 0 to 1, so the final check also shows that the
    // callback ran.
    float notified = -1;
    slider->onValueChanged = [&](float v) { notified = v; };
    Tap({0, 600});
    EXPECT_TRUE(toggle->isOn());
    Tap({0, 600});
    EXPECT_FALSE(toggle->isOn());

    Mouse(SDL_MOUSEBUTTONDOWN, {-200, 0});  // a quarter of the way along
    EXPECT_NEAR(slider->value(), 0.25f, 0.02f);
    // The slider spans x from -400 to 400, so x = 200 gives (200 + 400) / 800 = 0.75. The
    // tolerance covers positions cut to whole pixels.
    Mouse(SDL_MOUSEMOTION, {200, 40});
    EXPECT_NEAR(slider->value(), 0.75f, 0.02f);
    Mouse(SDL_MOUSEMOTION, {900, 40});  // past the end
    Mouse(SDL_MOUSEBUTTONUP, {900, 40});
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
    EXPECT_FLOAT_EQ(notified, 1.f);
}

TEST_F(SdlInput, DraggingAListScrollsItsContentReportsTheEndAndCancelsTheClick) {
    Node* view = Box(root.get(), "scr_list", {0, 0}, {600, 600}, 0x202020);
    auto* scroll = view->Add<ScrollRect>();
    Node* content = Box(view, "trs_content", {0, 0}, {600, 1800}, 0x303030);
    scroll->content = content;
    scroll->SetVerticalNormalizedPosition(1);
    int rowClicks = 0;
    ButtonAt(content, "btn_row", {0, 800}, {500, 150}, &rowClicks);
    int begins = 0, ends = 0;
    float dragged = 0;
    scroll->onBeginDrag.push_back([&] { ++begins; });
    scroll->onDrag.push_back([&](Vec2 d) { dragged += d.y; });
    scroll->onEndDrag.push_back([&] { ++ends; });

    // At the top the content's centre is 600 below the viewport's; the row sits 200 above its centre.
    const float before = content->localPosition.y;
    const Vec2 row{0, 200};
    Mouse(SDL_MOUSEBUTTONDOWN, row);
    Mouse(SDL_MOUSEMOTION, {row.x, row.y + 5});  // under the threshold: still a tap
    EXPECT_EQ(begins, 0);
    // Both of these moves are past the threshold, yet the drag must begin only once.
    Mouse(SDL_MOUSEMOTION, {row.x, row.y + 100});
    Mouse(SDL_MOUSEMOTION, {row.x, row.y + 200});
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(scroll->dragging());
    Mouse(SDL_MOUSEBUTTONUP, {row.x, row.y + 200});
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(scroll->dragging());
    EXPECT_EQ(rowClicks, 0) << "a drag is not a click";
    // The three moves add 5, 95 and 100 units. The sum is checked with a margin because positions
    // are cut to whole pixels.
    EXPECT_NEAR(dragged, 200, 10) << "finger moved up 200 design units";
    EXPECT_NEAR(content->localPosition.y, before + 200, 10) << "content follows the finger up";

    // A plain tap on the row still clicks it.
    scroll->SetVerticalNormalizedPosition(1);
    Tap(row);
    EXPECT_EQ(rowClicks, 1);
}

TEST_F(SdlInput, PressesInsideAListOutsideItsViewportMissTheHiddenRows) {
    Node* view = Box(root.get(), "scr_list", {0, 0}, {600, 400}, 0x202020);
    view->Add<ScrollRect>();
    int clicks = 0;
    // The viewport reaches y = 200, while the row spans 325 to 475, so no part of it shows.
    ButtonAt(view, "btn_row", {0, 400}, {500, 150}, &clicks);  // above the viewport: clipped away
    Tap({0, 400});
    EXPECT_EQ(clicks, 0);
}

TEST_F(SdlInput, TheWheelScrollsTheListUnderThePointerAsADragWould) {
    Node* view = Box(root.get(), "scr_list", {0, 0}, {600, 600}, 0x202020);
    auto* scroll = view->Add<ScrollRect>();
    Node* content = Box(view, "trs_content", {0, 0}, {600, 1800}, 0x303030);
    scroll->content = content;
    scroll->SetVerticalNormalizedPosition(1);
    int ends = 0;
    scroll->onEndDrag.push_back([&] { ++ends; });
    // The event carries its own pointer position, so no mouse motion has to come first. The
    // notches used here are whole numbers, so the integer and the precise field agree.
    auto wheel = [&](Vec2 at, float notches) {
        const SDL_FPoint p = Px(at);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = static_cast<Sint32>(p.x);
        e.wheel.mouseY = static_cast<Sint32>(p.y);
        backend->HandleEvent(e);
    };
    const float top = content->localPosition.y;
    wheel({0, 100}, -2);  // towards the player: further down the list
    // Two notches down move the content up by two steps, and the notch back leaves it one step
    // above the start. The single event of two notches counts as one finished drag.
    EXPECT_NEAR(content->localPosition.y, top + 2 * PointerInput::kWheelStep, 10);
    EXPECT_EQ(ends, 1);
    wheel({0, 100}, 1);
    EXPECT_NEAR(content->localPosition.y, top + PointerInput::kWheelStep, 10);
    // The list reaches only y = 300, so a wheel turn at y = 800 must leave the content where the
    // last one put it.
    wheel({0, 800}, -1);  // outside the list: nothing scrolls
    EXPECT_NEAR(content->localPosition.y, top + PointerInput::kWheelStep, 10);
}
