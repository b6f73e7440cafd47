#pragma once
// The loop without a window: real time by default, or virtual time advancing by a fixed step
// per frame. Ends after `frames` frames (0 = until Engine::Quit).
#include <cstdint>

struct HeadlessOptions {
    std::int64_t frames = 0;
    double fixedStepMs = 0;  // 0: real time, paced at 60 frames per second
};

// Runs frames until quit or the frame limit; returns the number of frames run.
std::int64_t RunHeadless(const HeadlessOptions& options);
