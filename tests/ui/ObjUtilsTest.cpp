/*
 * Checks the search for nodes by name, path and component type in ObjUtils, and the building of a
 * node's path. The tests build a small tree whose two btn_play nodes lie at different depths, so
 * the result shows the search order.
 */
#include <gtest/gtest.h>

#include "engine/Ui.h"
#include "ui/framework/ObjUtils.h"

namespace {

// root
//   a
//     deep
//       btn_play   (first branch, depth 3)
//   btn_other
//   b
//     btn_play     (second branch, depth 2)
//   trs/x
struct Tree {
    // The order of adding matters: a comes before b, so its branch is searched first. The stored
    // pointers lead into root and are valid only as long as this Tree.
    Tree() {
        Node* a = root.AddChild("a");
        firstBranchHit = a->AddChild("deep")->AddChild("btn_play");
        firstBranchHit->Add<Button>();
        root.AddChild("btn_other");
        secondBranchHit = root.AddChild("b")->AddChild("btn_play");
        Node* trs = root.AddChild("trs");
        pathHit = trs->AddChild("x");
        pathHit->Add<Text>()->text = std::string(1, 'x');
    }
    Node root{"root"};
    Node* firstBranchHit;
    Node* secondBranchHit;
    Node* pathHit;
};

// No child of root has the name, so the search goes down through a and deep and returns the node
// at depth 3 before it looks into b, where one lies at depth 2.
TEST(ObjUtils, FirstBranchWinsHoweverDeep) {
    Tree t;
    EXPECT_EQ(ObjUtils::FindChild(&t.root, "btn_play"), t.firstBranchHit);
}

TEST(ObjUtils, DirectChildIsPreferredOverADeeperMatch) {
    Tree t;
    Node* direct = t.root.AddChild("btn_play");
    EXPECT_EQ(ObjUtils::FindChild(&t.root, "btn_play"), direct);
    // The same rule applies at every level of the search.
    Node* a = t.root.Child(0);
    // Added after deep, yet found first: a node's own children are compared before the search goes
    // down into any of them.
    Node* nearer = a->AddChild("btn_play");
    EXPECT_EQ(ObjUtils::FindChild(a, "btn_play"), nearer);
}

TEST(ObjUtils, PathsMissesAndTypedLookup) {
    Tree t;
    EXPECT_EQ(ObjUtils::FindChild(&t.root, "trs/x"), t.pathHit);
    EXPECT_EQ(ObjUtils::FindChild(&t.root, "nothing"), nullptr);
    EXPECT_EQ(ObjUtils::FindChild(&t.root, ""), nullptr);
    EXPECT_EQ(ObjUtils::FindChild(nullptr, "a"), nullptr);
    // The name alone picks the node and the component is read from it afterwards; the search does
    // not go on to another node of that name. Asking for Node gives the node itself.
    EXPECT_EQ(ObjUtils::FindChild<Button>(&t.root, "btn_play"), t.firstBranchHit->Get<Button>());
    EXPECT_EQ(ObjUtils::FindChild<Text>(&t.root, "btn_play"), nullptr);  // node found, no such component
    EXPECT_EQ(ObjUtils::FindChild<Text>(&t.root, "x")->text, "x");
    EXPECT_EQ(ObjUtils::FindChild<Node>(&t.root, "b"), t.secondBranchHit->parent());
}

TEST(ObjUtils, GetPathNamesTheNodesBelowRoot) {
    Tree t;
    EXPECT_EQ(ObjUtils::GetPath(t.firstBranchHit, &t.root), "a/deep/btn_play");
    EXPECT_EQ(ObjUtils::GetPath(t.firstBranchHit, t.root.Child(0)), "deep/btn_play");
}

}  // namespace
