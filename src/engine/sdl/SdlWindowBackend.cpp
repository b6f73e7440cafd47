/*
 * Gives a window or an in-memory surface an SDL renderer and draws the engine's scene through it,
 * while SDL events go the other way and become engine posts and pointer input. Drawing and hit
 * testing both rebuild layout_ from the current roots and output size, so they agree on where
 * things are. With the frame cache on, Draw composes the layout into copies and skips the frame if
 * nothing changed; otherwise it draws, writes a requested screenshot and presents, in that order.
 * SaveScreenshot only leaves a file name for the next Draw.
 */
#include "engine/sdl/SdlWindowBackend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/TextureCache.h"

namespace {

// The largest 9:16 window that fits the usable screen area with a margin.
void FitPortrait(int& w, int& h) {
    SDL_Rect usable{0, 0, 0, 0};
    // Without usable bounds there is nothing to fit, so a fixed 9:16 size is used.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        w = 540;
        h = 960;
        return;
    }
    // Height leads and width follows, in whole pixels: a usable area of 1920 x 1040 gives h = 936
    // and w = 526. If that is too wide, width leads instead: 400 x 1000 first gives 900 and 506,
    // then w = 360 and h = 640.
    h = std::min(static_cast<int>(kCanvasHeight), usable.h * 9 / 10);
    w = h * 9 / 16;
    if (w > usable.w * 9 / 10) {
        w = usable.w * 9 / 10;
        h = w * 16 / 9;
    }
    // The same floor that CreateWindowed sets as the window's minimum size.
    w = std::max(w, 90);
    h = std::max(h, 160);
}

// Unset, empty and "0" leave the frame cache on; any other value, even "no", turns it off.
bool UncachedByEnvironment() {
    const char* v = std::getenv("QUIZ_DRAW_UNCACHED");
    return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::CreateWindowed(const SdlWindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        DebugLog::LogError(std::string("Window: no display (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend);
    // Set as soon as SDL is up, so that the early returns below shut it down again through the
    // destructor, which releases only what was acquired.
    b->videoInit_ = true;
    int w = options.width, h = options.height;
    // One missing dimension replaces both: 800 x 0 is fitted to the screen, and the 800 is not
    // kept.
    if (w <= 0 || h <= 0) FitPortrait(w, h);
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    b->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!b->window_) {
        DebugLog::LogError(std::string("Window: cannot open (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_SetWindowMinimumSize(b->window_, 90, 160);
    if (options.vsync)
        b->renderer_ =
            SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Each attempt runs only if the one before left renderer_ null: accelerated with vsync,
    // accelerated without, then software.
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) {
        DebugLog::LogError(std::string("Window: no renderer (") + SDL_GetError() + ")");
        return nullptr;
    }
    // vsync_ comes from the renderer obtained, not from the options, because a fallback may lack
    // it. RunWindowed relies on it to decide whether a present can stand in for its sleep.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(b->renderer_, &info) == 0) {
        b->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        DebugLog::Log(std::string("Window: renderer ") + info.name + (b->vsync_ ? " with vsync" : ""));
    }
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    b->scene_ = std::make_unique<SceneRenderer>(b->renderer_, options.fontFile);
    b->frameCache_ = !UncachedByEnvironment();
    return b;
}

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::CreateOffscreen(int width, int height,
                                                                    const std::string& fontFile) {
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend);
    // A zero or negative size becomes 1 pixel. ReadPixel depends on this format having 4 bytes per
    // pixel. videoInit_ stays false here, so PollEvents and the destructor leave SDL's video
    // subsystem alone.
    b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
    if (b->surface_) b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_);
    if (!b->renderer_) {
        DebugLog::LogError(std::string("Off-screen renderer: cannot start (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    b->scene_ = std::make_unique<SceneRenderer>(b->renderer_, fontFile);
    b->frameCache_ = !UncachedByEnvironment();
    return b;
}

SdlWindowBackend::~SdlWindowBackend() {
    // Teardown runs from dependants to owners: textures need their renderer, and the renderer
    // draws into the window or surface, so those go after it. The subsystem goes last.
    if (lower_) SDL_DestroyTexture(lower_);
    scene_.reset();  // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::vector<Node*> SdlWindowBackend::Roots() const {
    // A scene source replaces the engine's roots entirely; the two are not merged.
    if (source_) return source_();
    std::vector<Node*> roots;
    Engine& engine = Engine::Ins();
    roots.reserve(engine.RootCount());
    for (std::size_t i = 0; i < engine.RootCount(); ++i) roots.push_back(engine.Root(i));
    return roots;
}

void SdlWindowBackend::OutputSize(int& w, int& h) const {
    w = h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
}

CanvasMapping SdlWindowBackend::Mapping() const {
    int w = 0, h = 0;
    OutputSize(w, h);
    return CanvasMapping::Fit(w, h);
}

// Scales by output size over window size: with a 540 x 960 window and a 1080 x 1920 output, (100,
// 200) becomes (200, 400). Without a window, or with a zero-sized one, the point passes through
// unchanged, which also avoids dividing by zero.
SDL_FPoint SdlWindowBackend::WindowToOutput(float x, float y) const {
    if (!window_) return {x, y};
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    OutputSize(ow, oh);
    if (ww <= 0 || wh <= 0) return {x, y};
    // High-DPI outputs have more pixels than the window has points.
    return {x * static_cast<float>(ow) / static_cast<float>(ww),
            y * static_cast<float>(oh) / static_cast<float>(wh)};
}

void SdlWindowBackend::Relayout() {
    // Run before every pointer event, because the scene or the output size may have changed since
    // the last Draw filled layout_.
    LayoutScene(Roots(), Mapping(), layout_);
}

void SdlWindowBackend::Pointer(int phase, float px, float py) {
    Relayout();
    const CanvasMapping m = Mapping();
    if (phase == 0)
        pointer_.Press(layout_, m, px, py);
    else if (phase == 1)
        pointer_.Move(layout_, m, px, py);
    else
        pointer_.Release(layout_, m, px, py);
}

void SdlWindowBackend::PollEvents() {
    if (!videoInit_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void SdlWindowBackend::HandleEvent(const SDL_Event& e) {
    Engine& engine = Engine::Ins();
    // Closing the last window makes SDL send both a close event and SDL_QUIT; the flag lets only
    // the first reach the engine.
    auto quit = [&] {
        if (!quitPosted_) engine.PostQuit();
        quitPosted_ = true;
    };
    // Posts changes only. A repeated minimize, or a maximize of a window that was not minimized,
    // sends the engine nothing.
    auto pause = [&](bool paused) {
        if (minimized_ == paused) return;
        minimized_ = paused;
        engine.PostPause(paused);
    };
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            pause(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    pause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    redraw_ = true;
                    pause(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine.PostFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    engine.PostFocus(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit();
                    break;
                // The scene may be unchanged while the window's pixels are gone, so redraw_ makes
                // the next Draw present even if Compose reports no change.
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_SHOWN:
                    redraw_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // Target textures lost their pixels.
            lowerCopies_ = 0;
            redraw_ = true;
            break;
        case SDL_KEYDOWN:
            // Holding the key down posts one back press, not a stream of them.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                engine.PostBackKey();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events; their mouse copies would double every tap.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown_)
                break;
            if (mouseDown_) break;
            mouseDown_ = true;
            {
                const SDL_FPoint p =
                    WindowToOutput(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                Pointer(0, p.x, p.y);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            {
                const SDL_FPoint p =
                    WindowToOutput(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
                // A flipped wheel reports its sign reversed, so it is turned back: preciseY 1.5
                // becomes -1.5. Fractions from smooth wheels are kept.
                const float notches =
                    e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
                Relayout();
                pointer_.Wheel(layout_, p.x, p.y, notches);
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves count only during a press that was accepted, so hovering does nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            {
                const SDL_FPoint p =
                    WindowToOutput(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                Pointer(1, p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release must match an accepted press; a button that went down while a finger held
            // the pointer is ignored here too.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            {
                const SDL_FPoint p =
                    WindowToOutput(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                Pointer(2, p.x, p.y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a mouse's touch copy
            int ow = 0, oh = 0;
            OutputSize(ow, oh);
            // Finger positions are 0..1 of the window.
            const float px = e.tfinger.x * static_cast<float>(ow), py = e.tfinger.y * static_cast<float>(oh);
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown_ || mouseDown_) break;  // one pointer at a time: extra fingers are ignored
                fingerDown_ = true;
                // Only this finger may move or release the pointer until it lifts; events from
                // other fingers fail the id check below.
                finger_ = e.tfinger.fingerId;
                Pointer(0, px, py);
            } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERUP) fingerDown_ = false;
                Pointer(e.type == SDL_FINGERUP ? 2 : 1, px, py);
            }
            break;
        }
        default:
            break;
    }
}

void SdlWindowBackend::Draw() {
    // Cleared first so that every early return counts as nothing presented, and RunWindowed then
    // sleeps instead of trusting an old present time.
    presented_ = false;
    if (!renderer_) return;
    if (drawOnlyForShots_ && !window_ && pendingShot_.empty()) return;
    const CanvasMapping mapping = Mapping();
    LayoutScene(Roots(), mapping, layout_);
    if (frameCache_) {
        // Runs even when redraw_ already forces a frame, because DrawComposed replays the list
        // built here.
        const bool changed = scene_->Compose(layout_, mapping);
        // After a present the back buffer's content is undefined: a screenshot needs a drawn frame.
        if (!changed && !redraw_ && pendingShot_.empty()) return;
        redraw_ = false;
    }
    if (frameCache_) {
        DrawComposed();
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        scene_->Draw(layout_, mapping);
    }
    if (!pendingShot_.empty()) {
        // Taking the name out clears the request, so one request gets one frame, with no retry if
        // writing fails.
        std::string file;
        file.swap(pendingShot_);
        WriteFramePng(file);
    }
    // Times the present alone: a long one means that it waited for the display, which is how
    // RunWindowed tells real vsync from a renderer that returns at once.
    const auto before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer_);
    presentSeconds_ = static_cast<double>(SDL_GetPerformanceCounter() - before) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    presented_ = true;
    ++framesPresented_;
}

namespace {

// Fewer unchanged lower copies than this are cheaper to draw again than to keep in a texture.
constexpr std::size_t kMinLowerCopies = 8;

// SDL_RenderClear ignores the clip rectangle, but the copies that follow do not, so a clip left by
// earlier drawing is removed here.
void ClearBlack(SDL_Renderer* r) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderClear(r);
}

}  // namespace

// True means that lower_ exists at this size, not that its pixels are current: the caller must
// draw into it. On failure lower_ is null, and DrawComposed draws the whole frame directly.
bool SdlWindowBackend::MakeLower(int w, int h) {
    if (lower_ && lowerW_ == w && lowerH_ == h) return true;
    if (lower_) SDL_DestroyTexture(lower_);
    lower_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    lowerW_ = w;
    lowerH_ = h;
    if (!lower_) {
        DebugLog::LogDebug(std::string("Frame cache: no target texture (") + SDL_GetError() + ")");
        return false;
    }
    // Copied back 1:1 and replacing what is there: the same pixels as drawing the copies.
    SDL_SetTextureBlendMode(lower_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(lower_, SDL_ScaleModeNearest);
    return true;
}

void SdlWindowBackend::DrawComposed() {
    int w = 0, h = 0;
    OutputSize(w, h);
    const std::size_t lead = scene_->unchangedLead();
    const std::size_t total = scene_->composedCopies();
    lowerUsed_ = 0;
    // The texture stays valid while all its copies lie within the unchanged lead. Holding 30 of 40
    // copies, it serves a lead of 30 or 35 and only the last 10 are replayed; a lead of 20
    // rebuilds it with 20, and a lead of 5 drops it and draws everything.
    if (lowerCopies_ == 0 || lowerCopies_ > lead || w != lowerW_ || h != lowerH_) {
        lowerCopies_ = 0;
        // The lower copies stayed while upper ones changed: keep them for the frames to come.
        if (lead >= kMinLowerCopies && lead < total && MakeLower(w, h) && SDL_SetRenderTarget(renderer_, lower_) == 0) {
            ClearBlack(renderer_);
            scene_->Replay(0, lead);
            // The texture must stop being the target before it can be copied from.
            SDL_SetRenderTarget(renderer_, nullptr);
            lowerCopies_ = lead;
        }
    }
    ClearBlack(renderer_);
    if (lowerCopies_ > 0) {
        SDL_RenderCopy(renderer_, lower_, nullptr, nullptr);
        lowerUsed_ = lowerCopies_;
    }
    // Continues after the copies taken from the texture, or draws the whole list when the count is
    // 0.
    scene_->Replay(lowerCopies_);
}

// True means the request was accepted, not that a file exists. A second request before the next
// Draw replaces the first.
bool SdlWindowBackend::SaveScreenshot(const std::string& file) {
    if (!renderer_) {
        DebugLog::LogError("Screenshot: no renderer");
        return false;
    }
    if (file.empty()) {
        DebugLog::LogError("Screenshot: no file name");
        return false;
    }
    // With an error code, a failing lookup is reported as a missing folder instead of throwing. A
    // bare file name has no parent and skips the check.
    std::error_code ec;
    const auto folder = std::filesystem::path(file).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        DebugLog::LogError("Screenshot: no such folder: " + folder.string());
        return false;
    }
    pendingShot_ = file;
    return true;
}

// Reads the current render target, so Draw calls it before presenting.
bool SdlWindowBackend::WriteFramePng(const std::string& file) {
    int w = 0, h = 0;
    OutputSize(w, h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    bool ok = shot &&
              SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!ok) {
        DebugLog::LogError(std::string("Screenshot: cannot read the frame (") + SDL_GetError() + ")");
    } else if (IMG_SavePNG(shot, file.c_str()) != 0) {
        DebugLog::LogError("Screenshot: cannot write " + file + " (" + IMG_GetError() + ")");
        ok = false;
    } else {
        DebugLog::Log("Screenshot saved: " + file);
    }
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

bool SdlWindowBackend::ReadPixel(int x, int y, std::uint32_t& rgb) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return false;
    // SDL may still hold queued draw commands; flushing them brings the surface's memory up to
    // date.
    SDL_RenderFlush(renderer_);
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    std::uint32_t argb = 0;
    // The format is a packed 32-bit value, so the mask works in either byte order: 0xFF336699
    // gives 0x336699.
    std::memcpy(&argb, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    rgb = argb & 0xFFFFFFu;
    return true;
}

double SdlWindowBackend::FrameInterval() const {
    if (window_) {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        // Rates outside 30 to 240, including the 0 that SDL reports for unknown, fall back to 60
        // per second. Asking on each call follows a window moved to another display.
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
            mode.refresh_rate <= 240)
            return 1.0 / mode.refresh_rate;
    }
    return 1.0 / 60;
}
