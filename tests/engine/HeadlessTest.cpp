/*
 * Runs the engine through RunHeadless and checks its frame count, its clock and when it stops.
 * Each test registers a start scene, which the loop itself loads, and behaviours in that scene act
 * from inside the loop. A fixed step gives virtual time without waiting; a step of 0 follows the
 * real clock.
 */
#include "engine/headless/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "engine/Behaviour.h"

using HeadlessTest = EngineTest;

namespace {

class TimeProbe : public Behaviour {
  public:
    std::vector<double> seen;
    std::function<void()> onUpdate;
    void Update() override {
        seen.push_back(Time::time());
        if (onUpdate) onUpdate();
    }
};

}  // namespace

TEST_F(HeadlessTest, FixedStepAdvancesGameTimeByExactlyTheStepPerFrame) {
    TimeProbe* probe = nullptr;
    engine().SetStartScene("Main", [&](Engine& e) { probe = e.AddRoot("Main")->Add<TimeProbe>(); });
    auto start = std::chrono::steady_clock::now();
    std::int64_t frames = RunHeadless({.frames = 600, .fixedStepMs = 100});
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(frames, 600);
    ASSERT_NE(probe, nullptr);  // the loop loaded the start scene
    ASSERT_EQ(probe->seen.size(), 600u);
    // Time moves on before Update, so the first value seen is 0.1 and not 0. The comparison is
    // made in float because 600 added steps may carry small rounding errors.
    for (std::size_t i = 0; i < probe->seen.size(); ++i)
        ASSERT_FLOAT_EQ(static_cast<float>(probe->seen[i]), static_cast<float>((i + 1) * 0.1)) << i;
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    // A minute of virtual time takes no real waiting.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(HeadlessTest, QuitEndsTheLoop) {
    engine().SetStartScene("Main", [](Engine& e) {
        e.AddRoot("Main")->Add<TimeProbe>()->onUpdate = [&e] {
            if (Time::frameCount() == 5) e.Quit();
        };
    });
    // Zero frames means no limit here. The quit comes during frame 5, which is finished and
    // counted.
    EXPECT_EQ(RunHeadless({.frames = 0, .fixedStepMs = 16}), 5);
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(HeadlessTest, RealTimeIsPacedNearSixtyFramesASecond) {
    engine().SetStartScene("Main", [](Engine&) {});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunHeadless({.frames = 12, .fixedStepMs = 0}), 12);
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Twelve frames have eleven gaps of 1/60 second, about 0.183 seconds, less 0.01 for timer
    // slack.
    EXPECT_GE(took, 11 / 60.0 - 0.01);      // slept between frames
    EXPECT_NEAR(Time::time(), took, 0.05);  // game time follows the real clock
}
