#pragma once
// The window backend seen from the engine. The SDL backend draws the scene, turns mouse, touch
// and keys into clicks, drags and the back key, and reports minimise/restore/close as lifecycle
// events. The headless run has none.
#include <string>

class Node;

class IWindowBackend {
  public:
    virtual ~IWindowBackend() = default;
    // Pumps the platform's events into the engine (Engine::Post*). Called at the start of a frame.
    virtual void PollEvents() = 0;
    // Draws the scene's roots (layer canvases in their stacking order) and presents.
    virtual void Draw() = 0;
    // Saves the next drawn frame as PNG; returns false (with a logged reason) when it cannot.
    virtual bool SaveScreenshot(const std::string& file) = 0;
    // Seconds to wait until the next frame should start (vsync or 60 fps pacing).
    virtual double FrameInterval() const = 0;
};
