#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlWindowBackend.h"

std::unique_ptr<IWindowBackend> CreateSdlWindow(const SdlWindowOptions& options) {
    return SdlWindowBackend::CreateWindowed(options);
}

std::unique_ptr<IWindowBackend> CreateOffscreenRenderer(int width, int height, std::string fontFile) {
    auto backend = SdlWindowBackend::CreateOffscreen(width, height, fontFile);
    if (backend) backend->SetDrawOnlyForScreenshots(true);
    return backend;
}

std::unique_ptr<IAudioBackend> CreateSdlAudio() {
    return std::make_unique<SdlAudioBackend>();
}

std::int64_t RunWindowed(std::int64_t frames, const std::string& screenshot) {
    using Clock = std::chrono::steady_clock;
    Engine& engine = Engine::Ins();
    IWindowBackend* window = engine.window();
    if (!window) {
        DebugLog::LogError("RunWindowed: no window backend set");
        return 0;
    }
    engine.BindMainThread();
    if (!engine.sceneLoaded()) engine.LoadStartScene();
    auto* sdl = dynamic_cast<SdlWindowBackend*>(window);
    const bool vsync = sdl && sdl->vsync();
    std::int64_t statsPresented = sdl ? sdl->framesPresented() : 0;

    std::int64_t count = 0;
    bool shotTaken = false;
    auto last = Clock::now();
    // QUIZ_FRAME_STATS=S logs the frame rate every S seconds (the CPU bench reads it).
    const char* statsEnv = std::getenv("QUIZ_FRAME_STATS");
    const double statsEvery = statsEnv ? std::atof(statsEnv) : 0;
    auto statsFrom = last;
    std::int64_t statsCount = 0;
    while (!engine.quitRequested() && (frames <= 0 || count < frames)) {
        const auto start = Clock::now();
        // A long stall (window dragged, machine asleep) must not jump game time by seconds.
        const float dt = std::min(std::chrono::duration<float>(start - last).count(), 0.25f);
        last = start;
        if (!screenshot.empty() && frames > 0 && count == frames - 1 && window->SaveScreenshot(screenshot))
            shotTaken = true;
        engine.RunFrame(dt);  // polls the window's events first and draws last
        ++count;
        if (statsEvery > 0) {
            const double span = std::chrono::duration<double>(Clock::now() - statsFrom).count();
            if (span >= statsEvery) {
                const std::int64_t presented = sdl ? sdl->framesPresented() : 0;
                DebugLog::Log("frame stats: " + std::to_string(static_cast<double>(count - statsCount) / span) +
                              " fps over " + std::to_string(span) + " s, " +
                              std::to_string(static_cast<double>(presented - statsPresented) / span) +
                              " presented per s");
                statsFrom = Clock::now();
                statsCount = count;
                statsPresented = presented;
            }
        }
        if (engine.quitRequested()) break;
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(window->FrameInterval()));
        // With vsync a present that blocked for a good part of the interval has already waited for
        // the display. Otherwise (nothing changed and nothing was presented, or a display that does
        // not pace, as under Xvfb) sleep to the frame's deadline instead of running ahead.
        if (vsync && sdl->presentedLastFrame() &&
            sdl->lastPresentSeconds() >= std::chrono::duration<double>(interval).count() / 4)
            continue;
        std::this_thread::sleep_until(start + interval);
    }
    // Quit before the frame limit: the screenshot shows the scene as it was left.
    if (!screenshot.empty() && !shotTaken && window->SaveScreenshot(screenshot)) window->Draw();
    // A screenshot asked for during the last frame still gets its frame.
    if (sdl && sdl->screenshotPending()) sdl->Draw();
    return count;
}

void SdlVibrate() {
    static SDL_Haptic* haptic = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
            haptic = SDL_HapticOpen(0);
            if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
                SDL_HapticClose(haptic);
                haptic = nullptr;
            }
        }
        if (!haptic) DebugLog::LogDebug("Vibration: no haptic device");
    }
    if (haptic) SDL_HapticRumblePlay(haptic, 0.6f, 300);
}
