/*
 * Runs position and scale tweens over controlled time steps and checks where the node stands and
 * how often the completion callback ran. Some tests advance time through whole engine frames,
 * others call Tween::Advance directly on a node outside the engine's tree. Together they pin down
 * the life of a tween: it lands on its target, completes once, and can be replaced, killed or
 * destroyed along with its node.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Tween.h"

using TweenTest = EngineTest;

TEST_F(TweenTest, MoveReachesTheTargetAtTheDurationAndCompletesOnce) {
    Node* n = engine().AddRoot("n");
    n->localPosition = {0, 0};
    int done = 0;
    Tween::MoveTo(n, {60, -120}, 1.0f, [&] { ++done; });
    // 30 frames of 1/60 are half the duration, so the move stands at half of (60, -120).
    for (int i = 0; i < 30; ++i) engine().RunFrame(1.0f / 60);
    EXPECT_NEAR(n->localPosition.x, 30, 1e-3);
    EXPECT_NEAR(n->localPosition.y, -60, 1e-3);
    EXPECT_EQ(done, 0);
    for (int i = 0; i < 30; ++i) engine().RunFrame(1.0f / 60);
    EXPECT_EQ(n->localPosition, (Vec2{60, -120}));
    EXPECT_EQ(done, 1);
    // Further frames would expose a tween that stays registered and completes again.
    for (int i = 0; i < 10; ++i) engine().RunFrame(1.0f / 60);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::RunningCount(), 0);
}

TEST_F(TweenTest, EveryEaseLandsExactlyOnTheTarget) {
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack}) {
        Node n("n");
        Tween::ScaleTo(&n, {0.3f, 1.7f}, 0.5f, {}, ease);
        // Seven steps of 0.1 add up to 0.7 and run past the 0.5 duration. The final value must be
        // the target itself, not a curve evaluated beyond its end.
        for (int i = 0; i < 7; ++i) Tween::Advance(0.1f);
        EXPECT_EQ(n.localScale, (Vec2{0.3f, 1.7f})) << static_cast<int>(ease);
    }
}

TEST_F(TweenTest, NewTweenOfTheSamePropertyReplacesTheOldOne) {
    Node n("n");
    int firstDone = 0, secondDone = 0, scaleDone = 0;
    int first = Tween::MoveTo(&n, {100, 0}, 1.0f, [&] { ++firstDone; });
    Tween::ScaleTo(&n, {2, 2}, 1.0f, [&] { ++scaleDone; });
    Tween::Advance(0.5f);
    Tween::MoveTo(&n, {0, 100}, 1.0f, [&] { ++secondDone; });
    // A replaced tween is dropped without completing, so firstDone stays 0 below.
    EXPECT_FALSE(Tween::IsRunning(first));
    Tween::Advance(1.0f);
    EXPECT_EQ(n.localPosition, (Vec2{0, 100}));
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(scaleDone, 1);  // another property is left alone
}

TEST_F(TweenTest, KillStopsInPlaceOrCompletes) {
    Node n("n");
    int done = 0;
    int a = Tween::MoveTo(&n, {100, 0}, 1.0f, [&] { ++done; });
    Tween::Advance(0.25f);
    Tween::Kill(a);
    Tween::Advance(1.0f);
    // 0.25 of the duration gives 25 of 100, so the default ease is linear.
    EXPECT_NEAR(n.localPosition.x, 25, 1e-3);
    EXPECT_EQ(done, 0);
    int b = Tween::MoveTo(&n, {100, 0}, 1.0f, [&] { ++done; });
    // With true the tween jumps to its end and its callback runs inside Kill.
    Tween::Kill(b, true);
    EXPECT_EQ(n.localPosition, (Vec2{100, 0}));
    EXPECT_EQ(done, 1);
    Tween::Kill(b, true);  // gone already
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CompletionMayDestroyNodesAndStartTweens) {
    Node* root = engine().AddRoot("root");
    Node* a = root->AddChild("a");
    Node* b = root->AddChild("b");
    int chained = 0;
    Tween::MoveTo(a, {10, 0}, 0.1f, [&] {
        // Both tweens end in the same step, so this removes a tween while the running ones are
        // being worked through.
        b->Destroy();  // b's own tween goes with it
        Tween::MoveTo(a, {20, 0}, 0.1f, [&] { ++chained; });
    });
    Tween::MoveTo(b, {10, 0}, 0.1f, [] { FAIL() << "destroyed node's tween completed"; });
    engine().RunFrame(0.1f);
    EXPECT_EQ(root->ChildCount(), 1u);
    engine().RunFrame(0.1f);
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(a->localPosition, (Vec2{20, 0}));
}
