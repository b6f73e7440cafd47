#pragma once
// The desktop backend's front door for the app's main(): creates the window (or an off-screen
// renderer for runs without a display), the SDL_mixer sound backend, and runs the windowed loop.
// This header includes no SDL header. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Window.h"

struct SdlWindowOptions {
    std::string title = "Quiz";
    // Window size in screen points; 0 = the largest portrait 9:16 window that fits the screen.
    int width = 0;
    int height = 0;
    bool resizable = true;
    bool vsync = true;
    // Font file for every text; empty = assets/Fonts/wqy-microhei.ttc, else the system copy.
    std::string fontFile;
};

// A desktop window drawing the engine's roots. Null (reason logged) when no display can be opened;
// the caller can then fall back to CreateOffscreenRenderer.
std::unique_ptr<IWindowBackend> CreateSdlWindow(const SdlWindowOptions& options = {});

// No window at all: the same drawing into a width x height software surface, so headless runs can
// take screenshots. PollEvents does nothing, and only frames asked for with SaveScreenshot are
// drawn (nobody sees the others). Null (logged) only when the surface cannot be made.
std::unique_ptr<IWindowBackend> CreateOffscreenRenderer(int width, int height, std::string fontFile = {});

// Music and effects through SDL_mixer. Never null: without a sound device it logs once and stays
// silent, keeping the players' state.
std::unique_ptr<IAudioBackend> CreateSdlAudio();

// Runs frames on Engine::Ins() with its window backend: poll events, RunFrame, Draw, then wait for
// the rest of the frame interval. Ends on Engine quit or after `frames` frames (0 = no limit);
// returns the number of frames run. A non-empty `screenshot` saves the last frame as PNG (the
// frame limit's last frame, or one more frame drawn after a quit).
std::int64_t RunWindowed(std::int64_t frames = 0, const std::string& screenshot = {});

// A short rumble through SDL haptics when the device has one; nothing otherwise.
void SdlVibrate();
