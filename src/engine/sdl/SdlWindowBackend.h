#pragma once
// The SDL window backend: a resizable portrait window (or, off-screen, a software surface with no
// window) showing the 1080 x 1920 design canvas letterboxed, drawing the scene's roots in order,
// and turning mouse, touch, keys and window events into engine input and lifecycle events.
// Main thread only. The app uses SdlBackend.h; tests and tools may use this class directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Window.h"
#include "engine/sdl/PointerInput.h"
#include "engine/sdl/SceneLayout.h"
#include "engine/sdl/SdlBackend.h"

class Node;
class SceneRenderer;

class SdlWindowBackend : public IWindowBackend {
  public:
    // A window; null (logged) when no display can be opened.
    static std::unique_ptr<SdlWindowBackend> CreateWindowed(const SdlWindowOptions& options);
    // A width x height software surface; null (logged) when it cannot be made.
    static std::unique_ptr<SdlWindowBackend> CreateOffscreen(int width, int height,
                                                             const std::string& fontFile);
    ~SdlWindowBackend() override;

    void PollEvents() override;
    void Draw() override;
    bool SaveScreenshot(const std::string& file) override;
    double FrameInterval() const override;

    // Off-screen only: draw just the frames a screenshot was asked for, since nobody sees the
    // others (keeps headless runs fast).
    void SetDrawOnlyForScreenshots(bool on) { drawOnlyForShots_ = on; }

    // On (the default): a frame whose copies match the last drawn frame's is neither drawn nor
    // presented, and what an opaque full-output rectangle hides is not drawn; when only the upper
    // copies of a frame change (an animation above still screens), the lower ones are drawn once
    // into a texture of the output's size, and later frames start from a copy of it. Off: every frame is
    // drawn in full and presented, copy by copy as the scene is walked. Both show the same pixels;
    // the environment variable QUIZ_DRAW_UNCACHED=1 starts a backend with it off.
    void SetFrameCache(bool on) {
        frameCache_ = on;
        redraw_ = true;
    }
    bool frameCache() const { return frameCache_; }
    // Whether the last Draw presented a frame, and how long its present took (the pacing reads it).
    bool presentedLastFrame() const { return presented_; }
    double lastPresentSeconds() const { return presentSeconds_; }
    std::int64_t framesPresented() const { return framesPresented_; }
    // Copies the last drawn frame took from its texture of lower copies (0: drawn in full).
    std::size_t copiesFromLowerTexture() const { return lowerUsed_; }

    // The roots to draw and hit; by default Engine::Ins()'s roots in order.
    using SceneSource = std::function<std::vector<Node*>()>;
    void SetSceneSource(SceneSource source) { source_ = std::move(source); }

    // One platform event (PollEvents feeds every pending one through here).
    void HandleEvent(const SDL_Event& e);
    // Output pixels <-> canvas for the current output size.
    CanvasMapping Mapping() const;
    // A window point (screen points, as SDL mouse events carry) in output pixels.
    SDL_FPoint WindowToOutput(float x, float y) const;
    // Writes the frame now on the target to a PNG file; false (logged) on failure.
    bool WriteFramePng(const std::string& file);
    // Colour of an output pixel of the last drawn frame (off-screen mode only), as 0xRRGGBB.
    bool ReadPixel(int x, int y, std::uint32_t& rgb) const;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    SceneRenderer& scene() { return *scene_; }
    bool vsync() const { return vsync_; }
    bool screenshotPending() const { return !pendingShot_.empty(); }
    void OutputSize(int& w, int& h) const;

  private:
    SdlWindowBackend() = default;
    std::vector<Node*> Roots() const;
    void Relayout();
    void Pointer(int phase, float px, float py);  // 0 press, 1 move, 2 release
    // Clears the target and issues the composed copies, starting from the lower texture when it
    // holds a still-unchanged lead of them.
    void DrawComposed();
    bool MakeLower(int w, int h);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // off-screen target
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    bool vsync_ = false;
    bool videoInit_ = false;
    SceneSource source_;
    std::vector<LayoutItem> layout_;
    PointerInput pointer_;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool minimized_ = false;
    bool quitPosted_ = false;
    std::string pendingShot_;
    bool drawOnlyForShots_ = false;
    bool frameCache_ = true;
    bool redraw_ = true;  // the window's pixels were lost or resized: draw the next frame in full
    bool presented_ = false;
    double presentSeconds_ = 0;
    std::int64_t framesPresented_ = 0;
    SDL_Texture* lower_ = nullptr;  // the first lowerCopies_ composed copies, drawn over black
    int lowerW_ = 0, lowerH_ = 0;
    std::size_t lowerCopies_ = 0;
    std::size_t lowerUsed_ = 0;
};
