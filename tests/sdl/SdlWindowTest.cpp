// The real window path (dummy video driver here, X11 under Xvfb in scripts/smoke): window size,
// SDL's event queue into clicks, keys and window events into engine lifecycle, the loop, sound.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "SdlSceneFixture.h"
#include "SdlTestFiles.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlBackend.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

// Writes each lifecycle call as a word into a list owned by the test, so one comparison checks
// both which calls came and in what order. The list must outlive the node that carries the probe.
struct LifecycleProbe : Behaviour {
    std::vector<std::string>* seen;
    explicit LifecycleProbe(std::vector<std::string>* s) : seen(s) {}
    void OnApplicationPause(bool paused) override { seen->push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { seen->push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { seen->push_back("quit"); }
};

// The engine is a single shared instance, so it is reset on both sides: before, to drop what
// another test left, and after, so that nodes pointing at a test's local variables do not stay
// behind.
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override { Engine::Ins().Reset(); }
    void TearDown() override { Engine::Ins().Reset(); }
};

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A nonzero repeat stands for the repeated key-down events SDL sends while a key is held.
SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

}  // namespace

using SdlLifecycle = EngineFixture;

// Events are handed to the backend directly, without SDL's queue, and the engine then runs a frame
// so that their effect can be observed.
TEST_F(SdlLifecycle, KeysAndWindowEventsBecomeBackKeyPauseResumeAndQuit) {
    auto backend = SdlWindowBackend::CreateOffscreen(108, 192, "");
    ASSERT_TRUE(backend);
    Engine& engine = Engine::Ins();
    std::vector<std::string> seen;
    engine.AddRoot("Main")->Add<LifecycleProbe>(&seen);

    const struct {
        SDL_Keycode sym;
        Uint8 repeat;
        bool back;
    } keys[] = {{SDLK_ESCAPE, 0, true}, {SDLK_AC_BACK, 0, true}, {SDLK_ESCAPE, 1, false}, {SDLK_a, 0, false}};
    // A frame runs after each key, so the rows also test that the state is cleared: the held
    // Escape follows a real press and must read as false again.
    for (const auto& k : keys) {
        backend->HandleEvent(Key(k.sym, k.repeat));
        engine.RunFrame(0.016f);
        EXPECT_EQ(engine.BackKeyDown(), k.back) << SDL_GetKeyName(k.sym) << " repeat " << int(k.repeat);
    }

    backend->HandleEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    backend->HandleEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));  // reported once
    backend->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // This frame separates going away from coming back, so the two halves are processed one after
    // the other and not as a single batch.
    engine.RunFrame(0.016f);
    backend->HandleEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    backend->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    engine.RunFrame(0.016f);
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "blur", "resume", "focus"}));
    EXPECT_FALSE(engine.quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL sends both a close event and a quit event when the last window is closed. The engine
    // must still tell its behaviours just once.
    backend->HandleEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    backend->HandleEvent(quit);
    engine.RunFrame(0.016f);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "quit"), 1);
}

// Drives the whole path in one go: a window is opened, a press and a release wait in SDL's queue,
// and the loop has to turn them into one click and a saved picture.
TEST_F(SdlLifecycle, WindowOpensPortraitAndClicksComeThroughTheEventQueue) {
    auto window = SdlWindowBackend::CreateWindowed(SdlWindowOptions{});
    ASSERT_TRUE(window) << "the dummy video driver should open a window";
    int w = 0, h = 0;
    SDL_GetWindowSize(window->window(), &w, &h);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_LE(h, usable.h);
    EXPECT_LE(w, usable.w);
    // The size depends on the display, so the shape is checked and not fixed numbers. The
    // tolerance allows for rounding to whole points.
    EXPECT_NEAR(static_cast<double>(w) / h, 9.0 / 16.0, 0.01);
    // The interval is in seconds; the limits accept anything from 30 to about 333 frames per
    // second.
    EXPECT_GT(window->FrameInterval(), 0.003);
    EXPECT_LE(window->FrameInterval(), 1.0 / 30);

    Engine& engine = Engine::Ins();
    engine.LoadStartScene();  // RunWindowed would load it and drop roots added before
    Node* canvas = engine.AddRoot("Canvas");
    canvas->size = {1080, 1920};
    Node* button = canvas->AddChild("btn_start");
    button->localPosition = {200, -300};
    button->size = {300, 200};
    button->Add<Image>()->color = Rgb(0x00FF00);
    int clicks = 0;
    button->Add<Button>()->AddListener([&] { ++clicks; });
    // RunWindowed is given no window, so the engine has to know it beforehand.
    engine.SetWindowBackend(window.get());

    // Press and release where the button is drawn, in window points, through SDL's own queue.
    const SDL_FPoint p = window->Mapping().ToPixels(button->WorldPosition());
    // SDL treats press and release as separate events, and a click needs both, in this order. The
    // pixel position is used directly as window points; the X11 test below converts between the
    // two.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    TempDir dir;
    EXPECT_EQ(RunWindowed(3, dir.File("window.png")), 3);  // each frame polls the queue and draws
    EXPECT_EQ(clicks, 1);
    SDL_Surface* shot = IMG_Load(dir.File("window.png").c_str());
    ASSERT_TRUE(shot);
    // The picture is as wide as the window, which confirms that pixels and window points agree
    // here, as the click position assumed.
    EXPECT_EQ(shot->w, w);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(argb);
    // The button's centre is looked up in the saved picture with the same point that was clicked,
    // so drawing and hit testing are checked against each other.
    const std::uint32_t at = static_cast<const std::uint32_t*>(
        argb->pixels)[static_cast<int>(p.y) * (argb->pitch / 4) + static_cast<int>(p.x)];
    EXPECT_TRUE(Near(at & 0xFFFFFF, 0x00FF00)) << Hex(at & 0xFFFFFF);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
    // The engine was given a plain pointer, and the window is destroyed when this body ends,
    // before TearDown resets the engine.
    engine.SetWindowBackend(nullptr);
}

TEST(SdlAudio, PlaysPausesAndStopsAndCarriesOnWithoutADevice) {
    TempDir dir;
    ASSERT_TRUE(WriteWav(dir.File("beep.wav"), 2.0));
    {
        // The block ends this backend's life before the second half creates another one under a
        // different driver name.
        SdlAudioBackend audio;  // the dummy audio driver
        if (!audio.open()) GTEST_SKIP() << "no dummy audio driver";
        const int music = audio.CreatePlayer();
        const int effect = audio.CreatePlayer();
        audio.SetClip(music, dir.File("beep.wav"));
        // Looping keeps the player from reaching the end of the clip by itself, so the IsPlaying
        // checks depend on the calls and not on how fast the test runs.
        audio.SetLoop(music, true);
        audio.SetVolume(music, 0.5f);
        EXPECT_TRUE(audio.HasClip(music));
        audio.Play(music);
        EXPECT_TRUE(audio.IsPlaying(music));
        audio.Pause(music);
        EXPECT_FALSE(audio.IsPlaying(music));
        audio.UnPause(music);
        EXPECT_TRUE(audio.IsPlaying(music));
        audio.Stop(music);
        EXPECT_FALSE(audio.IsPlaying(music));

        LogCapture log;
        // The same missing file is set twice with the clip cleared in between. A count of one
        // shows that the failure is remembered per file, beyond a single SetClip call.
        audio.SetClip(effect, dir.File("missing.wav"));
        audio.Play(effect);
        audio.SetClip(effect, "");
        audio.SetClip(effect, dir.File("missing.wav"));
        audio.Play(effect);
        EXPECT_FALSE(audio.IsPlaying(effect));
        EXPECT_EQ(log.Count("missing.wav"), 1);
    }
    // No sound card: the backend logs once and keeps the players' state.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        LogCapture log;
        SdlAudioBackend silent;
        EXPECT_FALSE(silent.open());
        EXPECT_EQ(log.Count("Audio: no sound device"), 1);
        const int p = silent.CreatePlayer();
        silent.SetClip(p, dir.File("beep.wav"));
        // With no device nothing can play to its end, so looping gives the player a state that
        // lasts until Stop.
        silent.SetLoop(p, true);
        silent.Play(p);
        EXPECT_TRUE(silent.IsPlaying(p)) << "a looping player counts as playing, silently";
        silent.Stop(p);
        EXPECT_FALSE(silent.IsPlaying(p));
    }
    // A variable that was unset is removed again and not left as an empty string, so later tests
    // see the environment as it was.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Run by scripts/smoke under Xvfb (QUIZ_SMOKE_X11=1, SDL_VIDEODRIVER=x11): a real X window, the
// pointer moved onto a button, a click through the X event path, a non-blank screenshot.
TEST_F(SdlLifecycle, XvfbWindowClickAndScreenshot) {
    if (!std::getenv("QUIZ_SMOKE_X11")) GTEST_SKIP() << "only under Xvfb (scripts/smoke)";
    auto window = SdlWindowBackend::CreateWindowed(SdlWindowOptions{});
    ASSERT_TRUE(window);
    Engine& engine = Engine::Ins();
    engine.LoadStartScene();  // RunWindowed would load it and drop roots added before
    Node* canvas = engine.AddRoot("Canvas");
    canvas->size = {1080, 1920};
    Node* bg = canvas->AddChild("img_bg");
    bg->StretchToParent();
    bg->Add<Image>()->color = Rgb(0x102040);
    Node* caption = canvas->AddChild("txt_caption");
    caption->localPosition = {0, 700};
    caption->size = {1000, 200};
    auto* text = caption->Add<Text>();
    text->text = "Quiz 问答";
    text->fontSize = 120;
    Node* button = canvas->AddChild("btn_start");
    button->localPosition = {0, -400};
    button->size = {500, 200};
    button->Add<Image>()->color = Rgb(0xFFCC00);
    int clicks = 0;
    button->Add<Button>()->AddListener([&] { ++clicks; });
    engine.SetWindowBackend(window.get());
    // A few frames first, so the window is shown and its events are handled before the pointer is
    // moved.
    RunWindowed(5);

    // Move the real pointer onto the button, then press and release there.
    const SDL_FPoint out = window->Mapping().ToPixels(button->WorldPosition());
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window->window(), &ww, &wh);
    window->OutputSize(ow, oh);
    // Mapping() gives output pixels, but SDL's mouse calls take window points, and the two differ
    // on high-density displays. With 1080 output pixels across a 540-point window, pixel 600
    // becomes point 300.
    const int x = static_cast<int>(out.x * static_cast<float>(ww) / static_cast<float>(ow));
    const int y = static_cast<int>(out.y * static_cast<float>(wh) / static_cast<float>(oh));
    SDL_WarpMouseInWindow(window->window(), x, y);
    // The X server moves the pointer in its own time, so this keeps running frames, which poll the
    // event queue, until SDL reports the new place. One point of difference is allowed for
    // rounding.
    ASSERT_TRUE(WaitFor([&] {
        RunWindowed(1);
        int mx = -1, my = -1;
        SDL_GetMouseState(&mx, &my);
        return std::abs(mx - x) <= 1 && std::abs(my - y) <= 1;
    })) << "the X server moved the pointer";
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Frames run until the click has arrived, since a fixed number of them would tie the test to
    // the machine's speed. The condition asks for exactly one click.
    EXPECT_TRUE(WaitFor([&] {
        RunWindowed(1);
        return clicks == 1;
    }));

    const char* shotEnv = std::getenv("QUIZ_SMOKE_SHOT");
    // The environment variable lets the caller choose where the picture goes; otherwise it stays
    // in the temporary folder, outside any TempDir, and remains after the test.
    const std::string shot =
        shotEnv ? shotEnv : (std::filesystem::temp_directory_path() / "quiz_smoke_x11.png").string();
    ASSERT_TRUE(window->SaveScreenshot(shot));
    // The screenshot was only requested so far; this frame writes it.
    RunWindowed(1);
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_TRUE(png);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    // Looks up a canvas point in the saved picture, so the checks below use the positions the
    // nodes were given.
    const auto at = [&](Vec2 canvasPoint) {
        const SDL_FPoint q = window->Mapping().ToPixels(canvasPoint);
        return static_cast<const std::uint32_t*>(
                   argb->pixels)[static_cast<int>(q.y) * (argb->pitch / 4) + static_cast<int>(q.x)] &
               0xFFFFFF;
    };
    EXPECT_TRUE(Near(at({-500, 0}), 0x102040)) << Hex(at({-500, 0}));
    EXPECT_TRUE(Near(at({0, -400}), 0xFFCC00)) << Hex(at({0, -400}));
    // Samples 250 x 40 points inside the caption's area, y 620..776 of its 600..800. The wide
    // tolerance of 30 leaves out faint edge pixels, so the count stands for clearly visible text
    // without depending on a particular font.
    int lit = 0;
    for (int px = -500; px < 500; px += 4)
        for (int py = 620; py < 780; py += 4)
            if (!Near(at({static_cast<float>(px), static_cast<float>(py)}), 0x102040, 30)) ++lit;
    EXPECT_GT(lit, 20) << "the caption differs from the background";
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
    engine.SetWindowBackend(nullptr);
}
