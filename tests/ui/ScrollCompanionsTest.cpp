/*
 * Checks the helpers that sit beside a ScrollRect: one reports the end of a drag, one passes a
 * row's drag on to the list around it, and one puts that forwarding on many rows. The tests call
 * the drag methods directly in the order begin, drag, end, so no input events or frames are
 * needed.
 */
#include <gtest/gtest.h>

#include "engine/Ui.h"
#include "ui/framework/MyScrollview.h"
#include "ui/framework/ScrollDrag.h"
#include "ui/framework/ScrollDragHelper.h"

namespace {

struct List {
    // The content is 2000 high in a list of 800, so there is something to scroll. The rows carry
    // an Image because ScrollDrag switches its raycastTarget.
    List() {
        root.size = {1080, 1920};
        listNode = root.AddChild("scr_list");
        listNode->size = {600, 800};
        scroll = listNode->Add<ScrollRect>();
        content = listNode->AddChild("content");
        content->size = {600, 2000};
        scroll->content = content;
        for (int i = 0; i < 3; ++i) {
            Node* row = content->AddChild("row" + std::to_string(i));
            row->size = {600, 100};
            row->Add<Image>();
        }
    }
    Node root{"root"};
    Node* listNode;
    Node* content;
    ScrollRect* scroll;
};

TEST(MyScrollview, EndOfADragCallsTheActionOnce) {
    List l;
    auto* companion = l.listNode->Add<MyScrollview>();
    int calls = 0;
    l.scroll->BeginDrag();
    l.scroll->Drag({0, 50});
    l.scroll->EndDrag();  // no action set yet: nothing
    companion->OnEndDragCall = [&] { ++calls; };
    l.scroll->BeginDrag();
    l.scroll->Drag({0, 50});
    l.scroll->EndDrag();
    EXPECT_EQ(calls, 1);
    // A second hook would call the action twice per drag and take the count from 1 to 3 instead of
    // 2.
    companion->Bind();  // idempotent: still one hook
    l.scroll->BeginDrag();
    l.scroll->EndDrag();
    EXPECT_EQ(calls, 2);
}

TEST(ScrollDrag, ForwardsToTheNearestListAndMutesItsImageDuringTheDrag) {
    List l;
    Node* row = l.content->Child(1);
    auto* drag = row->Add<ScrollDrag>();
    int ended = 0;
    l.scroll->onEndDrag.push_back([&] { ++ended; });
    drag->OnBeginDrag();
    // The list is found by going up from the row through content to scr_list.
    EXPECT_EQ(drag->target(), l.scroll);
    EXPECT_TRUE(l.scroll->dragging());
    EXPECT_FALSE(row->Get<Image>()->raycastTarget);
    drag->OnDrag({0, 40});
    drag->OnEndDrag();
    EXPECT_FALSE(l.scroll->dragging());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(row->Get<Image>()->raycastTarget);
    // A disabled component must not start a drag on the list.
    drag->enabled = false;
    drag->OnBeginDrag();
    EXPECT_FALSE(l.scroll->dragging());
}

TEST(ScrollDragHelper, GivesEntriesOrAllChildrenAScrollDragAndCleansUp) {
    List l;
    auto* helper = l.content->Add<ScrollDragHelper>();
    // With entries left empty, Setup takes all children of its node.
    helper->Setup();
    for (int i = 0; i < 3; ++i) EXPECT_NE(l.content->Child(i)->Get<ScrollDrag>(), nullptr) << i;
    Node* extra = l.content->AddChild("row3");
    helper->PushChildAddDragComponent(extra);
    EXPECT_NE(extra->Get<ScrollDrag>(), nullptr);
    // This cleanup empties entries but leaves the components on the rows, only disabled;
    // CleanChildDestroyComponent below removes them.
    helper->CleanChildIgnoreComponent();
    EXPECT_TRUE(helper->entries.empty());
    EXPECT_FALSE(l.content->Child(0)->Get<ScrollDrag>()->enabled);

    List other;
    auto* configured = other.content->Add<ScrollDragHelper>();
    // Once entries is filled, only the nodes in it get the component, so row0 stays without one.
    configured->entries = {other.content->Child(2)};
    configured->Setup();
    EXPECT_EQ(other.content->Child(0)->Get<ScrollDrag>(), nullptr);
    EXPECT_NE(other.content->Child(2)->Get<ScrollDrag>(), nullptr);
    configured->CleanChildDestroyComponent();
    EXPECT_EQ(other.content->Child(2)->Get<ScrollDrag>(), nullptr);
}

}  // namespace
