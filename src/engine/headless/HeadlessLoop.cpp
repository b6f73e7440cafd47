/*
 * Drives the engine frame by frame without a window, either on a fixed virtual step or on the
 * steady clock at about 60 frames per second, until quit or the frame limit.
 */
#include "engine/headless/HeadlessLoop.h"

#include <chrono>
#include <thread>

#include "engine/Engine.h"

std::int64_t RunHeadless(const HeadlessOptions& options) {
    using Clock = std::chrono::steady_clock;
    Engine& engine = Engine::Ins();
    engine.BindMainThread();
    if (!engine.sceneLoaded()) engine.LoadStartScene();

    const bool fixed = options.fixedStepMs > 0;
    const float step = static_cast<float>(options.fixedStepMs / 1000.0);
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

    std::int64_t frames = 0;
    auto last = Clock::now();
    auto deadline = last + interval;
    while (!engine.quitRequested() && (options.frames <= 0 || frames < options.frames)) {
        if (fixed) {
            engine.RunFrame(step);  // virtual time: no waiting
        } else {
            // Each real-time step is the time between two frame starts, so the sleep below is
            // included in the next step.
            auto now = Clock::now();
            engine.RunFrame(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        ++frames;
        // A quit raised inside the frame skips the last wait.
        if (!fixed && !engine.quitRequested()) {
            auto now = Clock::now();
            if (now < deadline) {
                std::this_thread::sleep_until(deadline);
                // Advancing from the old deadline keeps the pace even: a frame done at 10 ms
                // sleeps until 16.7, and the next deadline is 33.3. One done at 40 ms has missed
                // that, so its successor gets 56.7.
                deadline += interval;
            } else {
                deadline = now + interval;  // fell behind: do not try to catch up in a burst
            }
        }
    }
    return frames;
}
