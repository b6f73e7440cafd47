// Floating messages: raised by the `floating` event, rising together, reused from the pool.
#include <gtest/gtest.h>

#include "ShellTestEnv.h"
#include "screens/shell/UIFloatingViewController.h"

namespace {

// Raises messages through the event bus, as callers in the shell do, and follows the view's items
// frame by frame. Finished items stay in the view's list as inactive entries for reuse.
class FloatingTest : public ShellScreenTest<UIFloatingViewController> {
  protected:
    // Only queues the event: nothing is on screen until the next frame delivers it.
    static void Raise(const std::string& text) {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, text);
    }
    // Counts active items only, since the list also holds the idle pooled ones.
    int Rising() const {
        int n = 0;
        for (const auto& item : v->items()) n += item->entity->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(FloatingTest, AMessageRisesFiveUnitsAFrameForOneSecondThenGoes) {
    Raise("Coming soon");
    Frame(0.1f);  // the bus hands the event over; the item starts at the centre
    ASSERT_TRUE(ViewManager::Ins().isShow(ViewDef::Floating));
    ASSERT_EQ(v->items().size(), 1u);
    TextItem* item = v->items()[0].get();
    EXPECT_TRUE(Shown(item->entity));
    EXPECT_FALSE(Shown(v->txt_floating));
    EXPECT_EQ(TextOf(item->entity), "Coming soon");
    EXPECT_EQ(item->entity->localScale, (Vec2{1, 1}));
    const float startY = item->entity->localPosition.y;
    Frames(3, 0.1f);
    // Three frames of 5 units make 15. The step is per frame, not scaled by the 0.1 seconds each
    // one lasts.
    EXPECT_FLOAT_EQ(item->entity->localPosition.y, startY + 15);
    EXPECT_TRUE(FramesUntil([&] { return !item->entity->activeSelf(); }, 20, 0.1f));
    // A finished item is put back to its starting values, ready for the next message.
    EXPECT_FLOAT_EQ(item->y, 0);
    EXPECT_FLOAT_EQ(item->timer, 1);
    EXPECT_EQ(v->texts.size(), 1u);
    EXPECT_TRUE(ViewManager::Ins().isShow(ViewDef::Floating)) << "the view stays open";
}

TEST_F(FloatingTest, MessagesRaisedTogetherRiseTogetherAndTheNextReusesThePool) {
    Raise("one");
    Raise("two");
    Frame(0.1f);
    ASSERT_EQ(v->items().size(), 2u);
    TextItem* first = v->items()[0].get();
    TextItem* second = v->items()[1].get();
    EXPECT_EQ(TextOf(first->entity), "one");
    EXPECT_EQ(TextOf(second->entity), "two");
    Frames(4, 0.1f);
    EXPECT_EQ(Rising(), 2);
    // Both started in the same frame, so they move in step and lie on top of each other.
    EXPECT_EQ(first->entity->localPosition, second->entity->localPosition);
    ASSERT_TRUE(FramesUntil([&] { return Rising() == 0; }, 20, 0.1f));

    Raise("three");
    Frame(0.1f);
    EXPECT_EQ(v->items().size(), 2u) << "no new item while idle ones are pooled";
    // The first idle item takes the new text while the second stays inactive.
    EXPECT_EQ(TextOf(first->entity), "three");
    EXPECT_TRUE(first->entity->activeSelf());
    EXPECT_FALSE(second->entity->activeSelf());
}

}  // namespace
