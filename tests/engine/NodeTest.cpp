/*
 * Checks the node tree on its own: lookup, order, ownership, cloning and geometry. The trees are
 * built without the engine's scene and live in a unique_ptr or on the stack, so destroying a root
 * frees everything below it. Raw Node pointers in the tests only observe and are valid only while
 * the owning tree keeps that node. The tween test also uses the engine, because running tweens are
 * counted across all trees.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace {

// root > a > b > c, root > d
std::unique_ptr<Node> Tree() {
    auto root = std::make_unique<Node>("root");
    Node* a = root->AddChild("a");
    a->AddChild("b")->AddChild("c");
    root->AddChild("d");
    return root;
}

std::vector<std::string> ChildNames(const Node* n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n->ChildCount(); ++i) out.push_back(n->Child(i)->name());
    return out;
}

}  // namespace

// Visibility is worked out from the whole chain of parents, while activeSelf is the node's own
// flag. Hiding a therefore hides c without changing c's flag, and showing a again would bring c
// back with nothing to restore.
TEST(Node, VisibleOnlyWhenItAndEveryAncestorAreActive) {
    auto root = Tree();
    Node* c = root->FindDirect("a/b/c");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsVisible());
    root->FindDirect("a")->SetActive(false);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(c->activeSelf());
    EXPECT_TRUE(root->FindDirect("d")->IsVisible());
    root->FindDirect("a")->SetActive(true);
    root->SetActive(false);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_FALSE(root->FindDirect("d")->IsVisible());
}

// Each path segment must match a child of the node reached so far. Empty segments match nothing,
// so both the empty path and the trailing slash in "a/" give null rather than the node itself.
TEST(Node, FindDirectFollowsPathsOfDirectChildrenOnly) {
    auto root = Tree();
    const struct {
        const char* path;
        const char* want;  // null: no match
    } cases[] = {
        {"a", "a"},       {"a/b", "b"},     {"a/b/c", "c"},
        {"d", "d"},       {"b", nullptr},  // a grandchild is not a direct child
        {"c", nullptr},   {"a/c", nullptr}, {"a/b/c/x", nullptr},
        {"x/b", nullptr}, {"", nullptr},    {"a/", nullptr},
    };
    for (const auto& c : cases) {
        Node* hit = root->FindDirect(c.path);
        if (c.want) {
            ASSERT_NE(hit, nullptr) << c.path;
            EXPECT_EQ(hit->name(), c.want) << c.path;
        } else {
            EXPECT_EQ(hit, nullptr) << c.path;
        }
    }
}

TEST(Node, FindDirectTakesTheFirstOfSameNamedSiblings) {
    Node root("root");
    Node* first = root.AddChild("x");
    root.AddChild("x")->AddChild("only_in_second");
    EXPECT_EQ(root.FindDirect("x"), first);
    // The search doesn't go back: the first x is chosen, it has no such child, and the second x is
    // not tried.
    EXPECT_EQ(root.FindDirect("x/only_in_second"), nullptr);
}

TEST(Node, PathFromNamesTheChainBelowTheRoot) {
    auto root = Tree();
    Node* c = root->FindDirect("a/b/c");
    EXPECT_EQ(c->PathFrom(root.get()), "a/b/c");
    EXPECT_EQ(c->PathFrom(root->FindDirect("a")), "b/c");
    // An empty path has two meanings: the given node is not an ancestor, as here, or it is the
    // node itself, as on the next check. Use IsDescendantOf to tell them apart.
    EXPECT_EQ(c->PathFrom(root->FindDirect("d")), "");
    EXPECT_EQ(root->PathFrom(root.get()), "");
    EXPECT_TRUE(c->IsDescendantOf(root.get()));
    EXPECT_FALSE(root->IsDescendantOf(c));
}

TEST(Node, SiblingOrderMoves) {
    Node root("root");
    for (const char* n : {"a", "b", "c", "d"}) root.AddChild(n);
    root.FindDirect("a")->SetAsLastSibling();
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"b", "c", "d", "a"}));
    // The index is the final place after the move: d leaves the third place and the others close
    // up behind it.
    root.FindDirect("d")->SetSiblingIndex(0);
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"d", "b", "c", "a"}));
    root.FindDirect("b")->SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"d", "c", "a", "b"}));
    EXPECT_EQ(root.FindDirect("a")->SiblingIndex(), 2u);
    root.InsertChild(1, std::make_unique<Node>("e"));
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"d", "e", "c", "a", "b"}));
}

// Detach passes ownership to the caller with the subtree whole, so dropping the returned pointer
// would free it. Destroy takes effect at once, and the child count falls without waiting for a
// frame.
TEST(Node, DetachHandsOverAndDestroyRemoves) {
    auto root = Tree();
    std::unique_ptr<Node> a = root->FindDirect("a")->Detach();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(ChildNames(root.get()), (std::vector<std::string>{"d"}));
    EXPECT_EQ(a->FindDirect("b/c")->PathFrom(a.get()), "b/c");
    root->FindDirect("d")->Destroy();
    EXPECT_EQ(root->ChildCount(), 0u);
}

TEST(Node, CloneIsAnIndependentDeepCopy) {
    auto root = Tree();
    root->localPosition = {10, 20};
    root->FindDirect("a")->SetActive(false);
    auto* text = root->FindDirect("a/b")->Add<Text>();
    text->text = "hello";
    auto* button = root->FindDirect("d")->Add<Button>();
    button->interactable = false;
    int clicks = 0;
    // The listener captures a local by reference. If it were copied along with the button, a click
    // on the clone would run the original's handler.
    button->AddListener([&] { ++clicks; });

    std::unique_ptr<Node> copy = root->Clone();
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->localPosition, (Vec2{10, 20}));
    EXPECT_FALSE(copy->FindDirect("a")->activeSelf());
    ASSERT_NE(copy->FindDirect("a/b/c"), nullptr);
    auto* textCopy = copy->FindDirect("a/b")->Get<Text>();
    ASSERT_NE(textCopy, nullptr);
    EXPECT_NE(textCopy, text);
    EXPECT_EQ(textCopy->node(), copy->FindDirect("a/b"));
    EXPECT_EQ(textCopy->text, "hello");
    // Listeners stay with the original.
    EXPECT_EQ(copy->FindDirect("d")->Get<Button>()->ListenerCount(), 0u);
    EXPECT_FALSE(copy->FindDirect("d")->Get<Button>()->interactable);

    // Changing one side leaves the other alone, both ways.
    textCopy->text = "copy";
    copy->FindDirect("a/b/c")->SetName("renamed");
    copy->AddChild("extra");
    EXPECT_EQ(text->text, "hello");
    EXPECT_NE(root->FindDirect("a/b/c"), nullptr);
    EXPECT_EQ(root->ChildCount(), 2u);
    // Frees the original before the copy is read again, so a component shared between the two
    // trees would now be dangling.
    root.reset();
    EXPECT_EQ(copy->FindDirect("a/b")->Get<Text>()->text, "copy");
    EXPECT_EQ(clicks, 0);
}

// The content pointer refers to a node inside the cloned subtree. Copied as it is, it would point
// into the original tree and dangle once that was freed, so Clone must look up the matching node
// in the copy.
TEST(Node, CloneRebindsScrollContentToTheCopy) {
    Node root("scr");
    Node* content = root.AddChild("trs_Viewport")->AddChild("trs_Content");
    root.Add<ScrollRect>()->content = content;
    auto copy = root.Clone();
    Node* copiedContent = copy->FindDirect("trs_Viewport/trs_Content");
    EXPECT_EQ(copy->Get<ScrollRect>()->content, copiedContent);
}

TEST(Node, DestroyedNodeDropsItsTweens) {
    // The running count below is shared by the whole process, so tweens left by other tests must
    // be gone first.
    Engine::Ins().Reset();
    auto root = Tree();
    Node* b = root->FindDirect("a/b");
    bool done = false;
    int id = Tween::MoveTo(b, {100, 0}, 1.0f, [&] { done = true; });
    Tween::ScaleTo(root->FindDirect("a/b/c"), {2, 2}, 1.0f);
    EXPECT_EQ(Tween::RunningCount(), 2);
    root->FindDirect("a")->Destroy();  // b and c go with it
    EXPECT_FALSE(Tween::IsRunning(id));
    EXPECT_EQ(Tween::RunningCount(), 0);
    Tween::Advance(2.0f);  // must not touch the freed nodes (ASan)
    // Dropping a tween is not finishing it: the completion callback must not run, even after more
    // than its full duration has passed.
    EXPECT_FALSE(done);
}

TEST(Node, WorldGeometryFollowsParentsAndStretch) {
    Node root("canvas");
    root.size = {1080, 1920};
    Node* panel = root.AddChild("panel");
    panel->localPosition = {100, 50};
    panel->localScale = {2, 2};
    panel->size = {200, 100};
    Node* dot = panel->AddChild("dot");
    dot->localPosition = {10, -5};
    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120 and 50 + 2 * -5 = 40.
    EXPECT_EQ(dot->WorldPosition(), (Vec2{120, 40}));
    EXPECT_EQ(dot->WorldScale(), (Vec2{2, 2}));
    // The size is centred on the position and scaled: 200 * 2 is 400 wide, so the edge lies 200 to
    // the right of x = 100. 199 is inside and 201 outside.
    EXPECT_TRUE(panel->ContainsWorldPoint({100 + 199, 50}));
    EXPECT_FALSE(panel->ContainsWorldPoint({100 + 201, 50}));

    Node* fill = panel->AddChild("fill");
    fill->localScale = {3, 3};
    fill->StretchToParent();
    // The stretched size is the parent's own unscaled size, and stretching also puts the local
    // scale of 3 back to 1.
    EXPECT_EQ(fill->EffectiveSize(), (Vec2{200, 100}));
    EXPECT_EQ(fill->localScale, (Vec2{1, 1}));
    fill->stretchOffsets = {10, 20, 30, 40};
    // The first and third offsets come off the width, 200 - 10 - 30 = 160, and the second and
    // fourth off the height, 100 - 20 - 40 = 40.
    EXPECT_EQ(fill->EffectiveSize(), (Vec2{160, 40}));
}
