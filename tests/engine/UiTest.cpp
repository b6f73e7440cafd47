/*
 * Drives buttons, toggles, sliders, scroll areas and colour parsing by direct calls, without
 * running engine frames. The controls share one pattern: a call changes the state, and listeners
 * hear of it only when something really changed and notification was not switched off. The
 * listener tests also change or destroy the control from inside its own callback. The scroll tests
 * share a small fixture with fixed heights, from which the expected positions follow.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ui.h"

TEST(Button, FiresOnlyWhileInteractableAndVisible) {
    const struct {
        // A click counts only if the button is interactable and both its own node and its parent
        // are active. Each later row switches off exactly one of these.
        bool interactable, selfActive, parentActive, want;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const auto& c : cases) {
        Node parent("p");
        Node* n = parent.AddChild("btn_x");
        auto* b = n->Add<Button>();
        int clicks = 0;
        b->AddListener([&] { ++clicks; });
        b->interactable = c.interactable;
        n->SetActive(c.selfActive);
        parent.SetActive(c.parentActive);
        EXPECT_EQ(b->Click(), c.want);
        EXPECT_EQ(clicks, c.want ? 1 : 0);
    }
}

TEST(Button, ListenersRunInOrderAndMayChangeTheListOrDestroyTheNode) {
    Node root("root");
    Node* n = root.AddChild("btn");
    auto* b = n->Add<Button>();
    std::vector<int> order;
    b->AddListener([&] { order.push_back(1); });
    b->AddListener([&, b] {
        order.push_back(2);
        b->AddListener([&] { order.push_back(9); });  // joins from the next click on
    });
    // The listener added during this click must not run in it, or 9 would appear in the order.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    b->RemoveAllListeners();
    b->AddListener([&, n] {
        order.push_back(3);
        n->Destroy();  // the button dies inside its own click
    });
    b->AddListener([&] { order.push_back(4); });
    // Listener 4 still runs after listener 3 destroyed the node, so the list being worked through
    // must not die with the button.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
    EXPECT_EQ(root.ChildCount(), 0u);
}

TEST(Toggle, ClickFlipsAndNotifiesOnlyOnChange) {
    Node n("tog");
    auto* t = n.Add<Toggle>();
    std::vector<bool> seen;
    t->onValueChanged = [&](bool v) { seen.push_back(v); };
    EXPECT_TRUE(t->Click());
    EXPECT_TRUE(t->isOn());
    t->SetIsOn(true);  // no change, no call
    // The second argument false changes the state silently, which is why seen holds just the one
    // true from the click.
    t->SetIsOn(false, false);
    t->interactable = false;
    EXPECT_FALSE(t->Click());
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    EXPECT_FALSE(t->isOn());
}

TEST(Slider, ClampsAndNotifiesOnChange) {
    Node n("sli");
    auto* s = n.Add<Slider>();
    std::vector<float> seen;
    s->onValueChanged = [&](float v) { seen.push_back(v); };
    s->SetValue(0.5f);
    s->SetValue(2.0f);
    s->SetValue(1.0f);  // already clamped to 1
    // -1 is clamped to 0 and stored without a call. In seen, 2 shows up as its clamped value 1,
    // and the repeated 1 not at all.
    s->SetValue(-1.0f, false);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(s->value(), 0.0f);
}

TEST(Color, ParsesAndFormatsHex) {
    Color c;
    ASSERT_TRUE(Color::Parse("#056F9F", c));
    // Each pair of hex digits is one channel over 255: 05 is 5, 6F is 111, 9F is 159. Without a
    // fourth pair alpha is 1.
    EXPECT_FLOAT_EQ(c.r, 5 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 111 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 159 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(c.ToHex(), "#056F9F");
    ASSERT_TRUE(Color::Parse("#ff000080", c));
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
    // ToHex writes upper case and leaves the alpha out, so an eight-digit colour does not survive
    // the round trip.
    EXPECT_EQ(c.ToHex(), "#FF0000");
    Color keep{0.1f, 0.2f, 0.3f, 0.4f};
    for (const char* junk : {"", "#", "056F9F", "#056F9", "#05GF9F", "#056F9F0", "red"}) {
        Color out = keep;
        EXPECT_FALSE(Color::Parse(junk, out)) << junk;
        // A failed parse must leave the output as it was, so a caller can keep a default in it.
        EXPECT_EQ(out, keep) << junk;
    }
}

namespace {

// A 1000-high viewport over a 3000-high content.
struct ScrollFixture {
    // The root owns the whole tree; scroll and content are plain pointers into it and stay valid
    // as long as the fixture lives.
    Node root{"scr_list"};
    ScrollRect* scroll;
    Node* content;
    ScrollFixture() {
        // The visible height of 1000 is set on the node with the ScrollRect; trs_Viewport gets no
        // size of its own.
        root.size = {600, 1000};
        content = root.AddChild("trs_Viewport")->AddChild("trs_Content");
        content->size = {600, 3000};
        scroll = root.Add<ScrollRect>();
        scroll->content = content;
    }
};

}  // namespace

TEST(ScrollRect, NormalizedPositionMapsTopAndBottom) {
    ScrollFixture f;
    f.scroll->SetVerticalNormalizedPosition(1);
    // The content is 2000 higher than the view and centred at 0, so it can move 1000 either way.
    // Position 1 is y = -1000, 0 is y = 1000, and 0.25 is y = 500.
    EXPECT_FLOAT_EQ(f.content->localPosition.y, -1000);  // upper edges meet
    EXPECT_FLOAT_EQ(f.scroll->verticalNormalizedPosition(), 1);
    f.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(f.content->localPosition.y, 1000);  // lower edges meet
    f.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(f.scroll->verticalNormalizedPosition(), 0.25f);
}

TEST(ScrollRect, DragOvershootIsElasticUntilEndDrag) {
    ScrollFixture f;
    f.scroll->SetVerticalNormalizedPosition(1);
    float seenAtEnd = 0;
    int ends = 0;
    f.scroll->onEndDrag.push_back([&] {
        ++ends;
        seenAtEnd = f.content->localPosition.y;
    });
    // The drag starts at the top, y = -1000, so any further downward movement is overshoot.
    f.scroll->BeginDrag();
    f.scroll->Drag({0, -200});  // pull down past the top
    float pulled = f.content->localPosition.y + 1000;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -200);  // gives less than the finger moved
    EXPECT_GT(f.scroll->verticalNormalizedPosition(), 1);
    f.scroll->EndDrag();
    EXPECT_EQ(ends, 1);
    // The handlers run before the content snaps back, so a handler can still measure how far the
    // user pulled.
    EXPECT_FLOAT_EQ(seenAtEnd + 1000, pulled);           // the handler sees the pull
    EXPECT_FLOAT_EQ(f.content->localPosition.y, -1000);  // then it settles
    f.scroll->EndDrag();                                 // not dragging: nothing
    EXPECT_EQ(ends, 1);

    // Inside the range the content follows the finger one to one.
    f.scroll->BeginDrag();
    f.scroll->Drag({0, 300});
    f.scroll->Drag({0, 200});
    f.scroll->EndDrag();
    // From -1000, moves of 300 and 200 give -500.
    EXPECT_FLOAT_EQ(f.content->localPosition.y, -500);
}
