// The window's frame cache against drawing every copy as the walk meets it: the same pixels for
// every change a screen makes and for every screen, a frame with nothing changed neither drawn nor
// presented, and what an opaque full-screen colour hides left out.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SdlSceneFixture.h"
#include "app/APP.h"
#include "config/GuiConfig.h"
#include "engine/Engine.h"
#include "engine/Media.h"
#include "engine/sdl/SceneRenderer.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ControllerManager.h"
#include "ui/framework/ViewDef.h"
#include "ui/framework/ViewManager.h"

namespace {

// Each test draws a scene through a backend with the frame cache on and compares it, pixel by
// pixel, with the same scene drawn with the cache off. A pair of off-screen backends shares one
// scene source, so a change to the node tree reaches both, and both must draw before their frames
// are compared. Hand-built scenes also check when a frame is presented, when it starts from lower
// copies and when covered nodes are left out. The last two tests walk the program's own screens,
// first off screen and then in an X window, where screenshots take the place of pixel reads.
constexpr int kW = 216;
constexpr int kH = 384;

// Every pixel of an off-screen backend's last drawn frame.
std::vector<std::uint32_t> Frame(SdlWindowBackend& b) {
    // Rows lie one after another, so pixel (x, y) sits at y * kW + x. FirstDifference relies on
    // this layout to turn an index back into a position.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) b.ReadPixel(x, y, px[static_cast<std::size_t>(y) * kW + x]);
    return px;
}

// Where two frames first differ, or empty when they are the same.
std::string FirstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Both frames must have the same size, because only the first one's length bounds the loop.
    // Index 440 is reported as pixel (8, 2), since 440 = 2 * 216 + 8. The message calls the first
    // argument cached and the second uncached, so the order of the arguments matters.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "pixel (" + std::to_string(i % kW) + ", " + std::to_string(i / kW) + "): " + Hex(a[i]) +
                   " cached, " + Hex(b[i]) + " uncached";
    return {};
}

// Two off-screen backends drawing the same roots: one with the frame cache, one without.
struct Pair {
    std::unique_ptr<SdlWindowBackend> cached = SdlWindowBackend::CreateOffscreen(kW, kH, "");
    std::unique_ptr<SdlWindowBackend> uncached = SdlWindowBackend::CreateOffscreen(kW, kH, "");
    explicit Pair(SdlWindowBackend::SceneSource roots) {
        // Both backends get the same source, so any difference between their frames comes from the
        // cache setting and not from the scene.
        cached->SetSceneSource(roots);
        uncached->SetSceneSource(roots);
        cached->SetFrameCache(true);
        uncached->SetFrameCache(false);
    }
    // Difference reads what each backend drew last, so a change to the scene shows there only
    // after both have drawn again.
    void Draw() {
        cached->Draw();
        uncached->Draw();
    }
    std::string Difference() { return FirstDifference(Frame(*cached), Frame(*uncached)); }
};

class FrameCache : public SdlScene {
  protected:
    void SetUp() override {
        SdlScene::SetUp();
        // The random suffix keeps two runs at the same time from writing into, or deleting, each
        // other's pictures.
        art = std::filesystem::temp_directory_path() / ("quiz_frame_cache_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(art);
    }
    void TearDown() override {
        SdlScene::TearDown();
        std::error_code ec;
        // The overload with an error code reports a failed delete through ec instead of throwing
        // out of the teardown.
        std::filesystem::remove_all(art, ec);
    }
    // A gradient picture with some translucent pixels.
    std::string Picture(const std::string& name, int w, int h) {
        const std::string file = (art / (name + ".png")).string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y) {
            // The pitch is the row length in bytes and may exceed w * 4, so the row address is
            // worked out on a byte pointer before the cast to 32-bit pixels.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
            // Red grows with x and green with y, so a shifted, turned or scaled copy gives
            // different pixels. With w = 64 the last column has red 63 * 255 / 64 = 251. Pixels on
            // every fifth diagonal get alpha 0x80, so blending is compared as well as plain
            // copying.
            for (int x = 0; x < w; ++x)
                row[x] = ((x + y) % 5 == 0 ? 0x80000000u : 0xFF000000u) | static_cast<std::uint32_t>(x * 255 / w) << 16 |
                         static_cast<std::uint32_t>(y * 255 / h) << 8 | 0x40u;
        }
        IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
        return file;
    }
    // Holds the pictures and screenshots of one test; it is made in SetUp and removed with its
    // contents in TearDown.
    std::filesystem::path art;
};

// A small screen with one of each thing a screen changes: a backdrop picture scrolled through a
// texture window, a turning sprite, a label, a slider, a scroll list and a plain panel.
struct Screen {
    // These pointers only refer to nodes in the fixture's tree, which keeps them alive; the cases
    // use them to reach the node they change.
    Node* backdrop = nullptr;
    Node* sprite = nullptr;
    Node* label = nullptr;
    Node* panel = nullptr;
    Node* slider = nullptr;
    Node* list = nullptr;
    Node* row2 = nullptr;
};

}  // namespace

TEST_F(FrameCache, EveryKindOfChangeIsDrawnAndNothingElseIs) {
    Screen s;
    const std::string pic = Picture("pic", 64, 48);
    s.backdrop = root->AddChild("raw_scroll");
    s.backdrop->size = {1080, 1920};
    auto* raw = s.backdrop->Add<RawImage>();
    raw->texture = pic;
    raw->uvRect = {0, 0, 1, 1};
    s.sprite = Box(root.get(), "Sprite1", {-300, 600}, {200, 200}, 0xFFFFFF);
    s.sprite->Get<Image>()->sprite = pic;
    s.panel = Box(root.get(), "img_panel", {0, 0}, {800, 600}, 0x3050A0);
    // At 0.6 alpha the backdrop and the sprite show through the panel, so a wrong blend or a stale
    // lower layer changes the compared pixels.
    s.panel->Get<Image>()->color.a = 0.6f;
    s.label = s.panel->AddChild("txt_title");
    s.label->size = {700, 120};
    s.label->Add<Text>()->text = "Ranking 排行";
    s.slider = Box(root.get(), "sli_time", {0, -400}, {600, 40}, 0x202020);
    s.slider->Add<Slider>()->SetValue(0.5f, false);
    Box(s.slider, "Fill", {0, 0}, {0, 0}, 0x40FF40)->StretchToParent();
    s.list = Box(root.get(), "scr_list", {0, -700}, {600, 200}, 0x101010);
    Node* content = s.list->AddChild("Content");
    content->size = {600, 600};
    s.list->Add<ScrollRect>()->content = content;
    Box(content, "row1", {0, 200}, {560, 180}, 0xF7696F);
    s.row2 = Box(content, "row2", {0, 0}, {560, 180}, 0x84EF79);
    Box(content, "row3", {0, -200}, {560, 180}, 0xFDCE04);

    Pair pair([this] { return std::vector<Node*>{root.get()}; });
    pair.Draw();
    // The cases below build on this first frame, so the test stops here if the two backends
    // already disagree.
    ASSERT_EQ(pair.Difference(), "");

    // The changes add up: each case starts from the scene the one before it left. The order
    // matters, since a row must be hidden before it can be shown again and img_new must be added
    // before it can be found and destroyed.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"texture window scrolled", [&] { raw->uvRect = {0.25f, -0.1f, 1, 1}; }},
        {"sprite turned", [&] { s.sprite->localRotation += 7; }},
        {"text changed", [&] { s.label->Get<Text>()->text = "Ranking 排行 2"; }},
        {"text recoloured", [&] { s.label->Get<Text>()->color = Rgb(0xFDCE04); }},
        {"panel moved", [&] { s.panel->localPosition.x += 30; }},
        {"panel scaled", [&] { s.panel->localScale = {0.9f, 0.9f}; }},
        {"panel recoloured", [&] { s.panel->Get<Image>()->color = Rgb(0xB84F54); }},
        {"picture swapped", [&] { s.sprite->Get<Image>()->sprite = Picture("other", 32, 32); }},
        {"slider value", [&] { s.slider->Get<Slider>()->SetValue(0.2f, false); }},
        {"list scrolled", [&] { s.list->Get<ScrollRect>()->content->localPosition.y += 90; }},
        {"row hidden", [&] { s.row2->SetActive(false); }},
        {"row shown", [&] { s.row2->SetActive(true); }},
        {"panel raised below the sprite", [&] { s.sprite->SetAsLastSibling(); }},
        {"node added", [&] { Box(s.panel, "img_new", {100, 100}, {100, 100}, 0xF169FD); }},
        {"node destroyed", [&] { s.panel->FindDirect("img_new")->Destroy(); }},
    };
    for (const auto& c : cases) {
        // Taken before the change, so that the checks can ask for exactly one more presented frame
        // after the first draw and still only one more after the second.
        const std::int64_t before = pair.cached->framesPresented();
        c.change();
        pair.Draw();
        EXPECT_EQ(pair.cached->framesPresented(), before + 1) << c.what << ": the change was not drawn";
        EXPECT_EQ(pair.Difference(), "") << c.what;
        // The same scene again: nothing new to show, nothing presented.
        pair.Draw();
        EXPECT_EQ(pair.cached->framesPresented(), before + 1) << c.what << ": an unchanged frame was drawn";
        EXPECT_FALSE(pair.cached->presentedLastFrame()) << c.what;
        EXPECT_EQ(pair.Difference(), "") << c.what;
    }
}

TEST_F(FrameCache, AnAnimationAboveAStillScreenStartsFromItsLowerCopies) {
    Box(root.get(), "img_bg", {0, 0}, {1080, 1920}, 0x1B2A49);
    Node* rows = root->AddChild("trs_list");
    std::vector<Node*> row;
    for (int i = 0; i < 10; ++i) {
        // The rows' centres run from y = 800 down to 800 - 160 * 9 = -640, with gaps of 20 between
        // rows 140 high. The sixth row lies at y = 0, right under the message added below.
        row.push_back(Box(rows, "row", {0, 800.f - 160.f * static_cast<float>(i)}, {900, 140}, 0x51BEED));
        row.back()->Get<Image>()->color.a = 0.7f;  // translucent: blended over what lies below
    }
    // Added after the rows and so drawn above them. Its own alpha lets the rows show through,
    // which would reveal a lower layer that is out of date.
    Node* floating = Box(root.get(), "txt_floating", {0, 0}, {600, 120}, 0xF7696F);
    floating->Get<Image>()->color.a = 0.5f;
    floating->Add<Text>()->text = "+100 金币";
    Pair pair([this] { return std::vector<Node*>{root.get()}; });
    // This frame comes first because the first step already expects to start from lower copies,
    // which needs an earlier frame to take them from.
    pair.Draw();

    // fromLower is true where only the message changes and false where a row beneath it does. The
    // message moves again after each row change, which checks that the lower copies are usable
    // again by the next frame and hold the row's new look.
    const struct {
        const char* what;
        std::function<void()> change;
        bool fromLower;
    } steps[] = {
        {"message rises", [&] { floating->localPosition.y += 40; }, true},
        {"message rises again", [&] { floating->localPosition.y += 40; }, true},
        {"message fades", [&] { floating->Get<Image>()->color.a = 0.3f; }, true},
        {"a low row recoloured", [&] { row[1]->Get<Image>()->color = Rgb(0xFDCE04); }, false},
        {"message rises after it", [&] { floating->localPosition.y += 40; }, true},
        {"a row hidden", [&] { row[0]->SetActive(false); }, false},
        {"message rises once more", [&] { floating->localPosition.y += 40; }, true},
    };
    for (const auto& s : steps) {
        s.change();
        pair.Draw();
        EXPECT_TRUE(pair.cached->presentedLastFrame()) << s.what;
        EXPECT_EQ(pair.cached->copiesFromLowerTexture() > 0, s.fromLower) << s.what;
        EXPECT_EQ(pair.Difference(), "") << s.what;
    }
}

TEST_F(FrameCache, AScreenshotOfAnUnchangedFrameIsDrawn) {
    Box(root.get(), "img_bg", {0, 0}, {1080, 1920}, 0x1B2A49);
    backend->Draw();
    // The second draw of the same scene must present nothing; that is the state in which the
    // screenshot below is asked for.
    backend->Draw();
    EXPECT_FALSE(backend->presentedLastFrame());
    const std::string file = (art / "shot.png").string();
    // The request comes before the draw and the file is read after it. Without a forced draw the
    // unchanged scene would be skipped and there would be no new frame to save.
    ASSERT_TRUE(backend->SaveScreenshot(file));
    backend->Draw();
    EXPECT_TRUE(backend->presentedLastFrame());
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_TRUE(shot) << "no screenshot written";
    SDL_FreeSurface(shot);
}

TEST_F(FrameCache, WhatAnOpaqueFullScreenColourHidesIsLeftOut) {
    // Moving things under an opaque cover: the frame shows the same pixels, so it is not drawn.
    Node* under = Box(root.get(), "Sprite1", {0, 0}, {400, 400}, 0xFF0000);
    // The window shows 1080 by 1920 units on 216 by 384 pixels, five units to a pixel. A cover
    // 1915 units high therefore spans only 383 pixels, and what lies under it must still be drawn.
    const struct {
        const char* what;
        std::uint32_t rgb;
        float alpha;
        Vec2 size;
        bool hides;
    } cases[] = {
        {"opaque, full screen", 0x1B2A49, 1, {1080, 1920}, true},
        {"translucent", 0x1B2A49, 0.6f, {1080, 1920}, false},
        {"opaque, a pixel short of the height", 0x1B2A49, 1, {1080, 1915}, false},
    };
    for (const auto& c : cases) {
        Node* cover = Box(root.get(), "img_bg", {0, 0}, c.size, c.rgb);
        cover->Get<Image>()->color.a = c.alpha;
        // A new pair for each case starts with no earlier frame, so nothing kept from the previous
        // cover can affect the result.
        Pair pair([this] { return std::vector<Node*>{root.get()}; });
        pair.Draw();
        // Only the covered node changes between the two draws. Under a hiding cover the second
        // frame is therefore not presented, while under the other two covers it is.
        under->localRotation += 10;
        pair.Draw();
        EXPECT_EQ(pair.cached->presentedLastFrame(), !c.hides) << c.what;
        EXPECT_EQ(pair.cached->scene().hiddenLastFrame() > 0, c.hides) << c.what;
        EXPECT_EQ(pair.Difference(), "") << c.what;
        // The next case needs its own cover to be the only one; a full-screen opaque cover left
        // behind would hide the node in that case too.
        cover->Destroy();
    }
}

namespace {

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty string rather than an error here, so it is left
    // to the caller's check on the parsed result to notice. Binary mode keeps the bytes as they
    // are.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


// Every screen as start-up builds it, each shown over the backdrop (and the top bar where the
// menu shows it) after another screen was shown. `check` draws the frame both ways and compares.
void ForEveryScreen(const std::function<void(const std::string& screen)>& check) {
    Engine& engine = Engine::Ins();
    ViewManager& views = ViewManager::Ins();
    // The assertion returns from this lambda only: a view that is not there fails the test, but
    // the walk goes on to the next step.
    auto show = [&](ViewDef def, bool on) {
        auto* view = dynamic_cast<BaseEuiView*>(views.getView(def));
        ASSERT_TRUE(view && view->Frame()) << ViewDefName(def);
        view->Frame()->SetActive(on);
    };
    std::string error;
    ASSERT_TRUE(GuiConfig::Parse(ReadFile(std::string(QUIZ_ASSETS_DIR) + "/Json/GuiConfig.json"), error))
        << error;
    // The start scene is loaded first, then the view manager is set up, then the controllers are
    // registered; show() looks its views up only after all three.
    engine.LoadStartScene();
    views.Init();
    APP::Ins().FirstRun = true;
    ControllerManager::Ins().RegisterAllController();
    show(ViewDef::BackGround, true);
    ViewDef previous = ViewDef::Main;
    // Each pass draws two frames: the previous screen, reported with an empty name, and then the
    // screen under test, reported with its own. The backdrop stays on throughout and is skipped as
    // a screen of its own.
    for (int id = static_cast<int>(ViewDef::Loading); id < static_cast<int>(ViewDef::MAX); ++id) {
        const auto def = static_cast<ViewDef>(id);
        if (def == ViewDef::BackGround) continue;
        show(previous, true);
        show(ViewDef::TopInfo, previous == ViewDef::Main);
        check("");  // the screen before, drawn with the cache, so the next frame starts from it
        show(previous, false);
        // The top bar is set before the screen itself. If the screen under test is the top bar,
        // this line turns it off and the next one turns it on again; the other way round it would
        // stay hidden.
        show(ViewDef::TopInfo, def == ViewDef::Main);
        show(def, true);
        check(std::string(ViewDefName(def)));
        show(def, false);
        previous = def;
    }
    // Views, controllers and the first-run flag belong to objects shared by the whole process, so
    // they are put back for whatever test runs next.
    views.clear();
    ControllerManager::Ins().clear();
    APP::Ins().FirstRun = true;
}

// The list is built afresh on each call. The tests hand over the function itself, before the start
// scene is loaded, so a list taken at that moment would lack the roots added later.
std::vector<Node*> EngineRoots() {
    Engine& engine = Engine::Ins();
    std::vector<Node*> roots;
    for (std::size_t i = 0; i < engine.RootCount(); ++i) roots.push_back(engine.Root(i));
    return roots;
}

}  // namespace

TEST(FrameCacheScreens, EveryScreenMatchesItsUncachedFrame) {
    Engine& engine = Engine::Ins();
    engine.Reset();
    engine.BindMainThread();
    engine.SetAssetsDir(QUIZ_ASSETS_DIR);
    {
        Pair pair(EngineRoots);
        int fromLower = 0;  // screens whose frame started from the backdrop kept in a texture
        ForEveryScreen([&](const std::string& screen) {
            pair.Draw();
            // The frame with no name is drawn only to give the cache an earlier screen to start
            // from; it is not checked.
            if (screen.empty()) return;
            EXPECT_TRUE(pair.cached->presentedLastFrame()) << screen;
            EXPECT_EQ(pair.Difference(), "") << screen;
            fromLower += pair.cached->copiesFromLowerTexture() > 0;
        });
        // The pictures would also match if no frame ever started from a kept texture, so at least
        // one screen has to have done so.
        EXPECT_GT(fromLower, 0);
    }
    engine.Reset();
}

// The same in a real X window, where SDL draws with OpenGL (Mesa's software rasteriser without a
// GPU): run by scripts/smoke under Xvfb.
TEST(FrameCacheScreens, XvfbWindowMatchesItsUncachedFrame) {
    if (!std::getenv("QUIZ_SMOKE_X11")) GTEST_SKIP() << "only under Xvfb (scripts/smoke)";
    Engine& engine = Engine::Ins();
    engine.Reset();
    engine.BindMainThread();
    engine.SetAssetsDir(QUIZ_ASSETS_DIR);
    const auto dir = std::filesystem::temp_directory_path() / ("quiz_frame_cache_x11_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        auto window = SdlWindowBackend::CreateWindowed(SdlWindowOptions{});
        ASSERT_TRUE(window);
        window->SetSceneSource(EngineRoots);
        // The screenshot is requested first and written by the draw that follows, so the file can
        // be read once this returns. The two names are reused for every screen, each new shot
        // replacing the last.
        auto shot = [&](const std::string& name) {
            const std::string file = (dir / (name + ".png")).string();
            EXPECT_TRUE(window->SaveScreenshot(file));
            window->Draw();
            return file;
        };
        int fromLower = 0;
        ForEveryScreen([&](const std::string& screen) {
            if (screen.empty()) {
                window->Draw();
                return;
            }
            const std::string cached = shot("cached");
            // Read before the uncached draw below, because the count belongs to the last frame
            // drawn and the same window draws both.
            fromLower += window->copiesFromLowerTexture() > 0;
            window->SetFrameCache(false);
            const std::string uncached = shot("uncached");
            // Turned on again so that the next screen's frames are drawn with the cache.
            window->SetFrameCache(true);
            SDL_Surface* a = IMG_Load(cached.c_str());
            SDL_Surface* b = IMG_Load(uncached.c_str());
            ASSERT_TRUE(a && b) << screen;
            // Both pictures are brought to one 32-bit format, whatever format the loader chose, so
            // that rows can be compared as whole pixels.
            SDL_Surface* a32 = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_Surface* b32 = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
            ASSERT_TRUE(a32 && b32 && a32->w == b32->w && a32->h == b32->h) << screen;
            int differing = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < a32->h; ++y) {
                const auto* ra = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(a32->pixels) + y * a32->pitch);
                const auto* rb = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(b32->pixels) + y * b32->pitch);
                // The mask drops alpha, so only colour counts. The counter goes up only for pixels
                // that differ, and its old value is 0 just once, which records the first differing
                // position.
                for (int x = 0; x < a32->w; ++x)
                    if ((ra[x] & 0xFFFFFFu) != (rb[x] & 0xFFFFFFu) && differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
            }
            EXPECT_EQ(differing, 0) << screen << ": first at (" << firstX << ", " << firstY << ")";
            // The conversions return new surfaces, so the two loaded pictures and the two
            // converted ones all have to be freed.
            for (SDL_Surface* s : {a, b, a32, b32}) SDL_FreeSurface(s);
        });
        EXPECT_GT(fromLower, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    engine.Reset();
}
