// What the renderer puts on screen, read back from the off-screen surface.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "SdlSceneFixture.h"
#include "SdlTestFiles.h"
#include "engine/sdl/SceneLayout.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/TextCache.h"
#include "support/LogCapture.h"

// Each row's numbers follow one rule: the scale is the smaller of width / 1080 and height / 1920,
// and the space left over is split evenly between two bars. For 720 x 720 that is min(0.667,
// 0.375) = 0.375, so the canvas is 405 pixels wide and each side bar is (720 - 405) / 2 = 157.5.
TEST(CanvasMapping, LetterboxesThePortraitCanvasIntoAnyOutput) {
    const struct {
        int w, h;
        float scale, offX, offY;
    } cases[] = {
        {1080, 1920, 1.f, 0, 0},       {540, 960, 0.5f, 0, 0},
        {1920, 1920, 1.f, 420, 0},  // wide: bars left and right
        {1080, 2400, 1.f, 0, 240},  // tall: bars above and below
        {720, 720, 0.375f, 157.5f, 0},
    };
    for (const auto& c : cases) {
        const CanvasMapping m = CanvasMapping::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.offsetX, c.offX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.offsetY, c.offY) << c.w << "x" << c.h;
        // The output's centre is the canvas origin; the canvas's top-left corner is (-540, 960).
        const Vec2 centre = m.ToCanvas(c.w / 2.f, c.h / 2.f);
        EXPECT_NEAR(centre.x, 0, 1e-3);
        EXPECT_NEAR(centre.y, 0, 1e-3);
        const Vec2 corner = m.ToCanvas(c.offX, c.offY);
        EXPECT_NEAR(corner.x, -540, 1e-3);
        EXPECT_NEAR(corner.y, 960, 1e-3);
        // Canvas y grows upwards and pixel y downwards, so a round trip off both axes catches a
        // sign or offset that is handled in just one direction. In the 540 x 960 case (100, -200)
        // lands on pixel (270 + 50, 480 + 100) = (320, 580).
        const SDL_FPoint back = m.ToPixels({100, -200});
        const Vec2 again = m.ToCanvas(back.x, back.y);
        EXPECT_NEAR(again.x, 100, 1e-3);
        EXPECT_NEAR(again.y, -200, 1e-3);
    }
}

// A box is placed by its centre: this one spans x -50..250 and y 50..350. The two dark probes lie
// 50 units above the top edge and 50 units left of the left edge, which also pins down that y
// points up.
TEST_F(SdlScene, ImageColourFillsItsRectangleOnly) {
    Box(root.get(), "img_red", {100, 200}, {300, 300}, 0xFF0000);
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({100, 200}), 0xFF0000)) << Hex(Pixel({100, 200}));
    EXPECT_TRUE(Near(Pixel({100, 400}), 0x000000)) << "above the image";
    EXPECT_TRUE(Near(Pixel({-100, 200}), 0x000000)) << "left of the image";
}

TEST_F(SdlScene, HiddenNodesAndTheirChildrenAreNotDrawn) {
    Node* hidden = Box(root.get(), "img_hidden", {0, 0}, {400, 400}, 0x00FF00);
    // The child spans y 250..350, outside its parent's -200..200, so the probe at (0, 300) tests
    // the child alone and not the parent's rectangle.
    Box(hidden, "img_child", {0, 300}, {100, 100}, 0x0000FF);
    hidden->SetActive(false);
    // The visible sibling proves that a frame was drawn at all; without it, a completely black
    // surface would pass the other two checks.
    Box(root.get(), "img_shown", {0, -500}, {200, 200}, 0xFFFF00);
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({0, 0}), 0x000000)) << Hex(Pixel({0, 0}));
    EXPECT_TRUE(Near(Pixel({0, 300}), 0x000000)) << "a child of a hidden node";
    EXPECT_TRUE(Near(Pixel({0, -500}), 0xFFFF00));
}

// The three boxes overlap so that each probe has one possible winner. At (100, 0) the later
// sibling covers the first box, at (-100, 0) the child covers its parent, and (0, 150) lies above
// both smaller boxes, where the first box still shows.
TEST_F(SdlScene, LaterSiblingsAndChildrenDrawOnTop) {
    Node* under = Box(root.get(), "img_under", {0, 0}, {400, 400}, 0xFF0000);
    Box(under, "img_child", {-100, 0}, {100, 100}, 0x0000FF);
    Box(root.get(), "img_over", {100, 0}, {200, 200}, 0x00FF00);
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({100, 0}), 0x00FF00));
    EXPECT_TRUE(Near(Pixel({-100, 0}), 0x0000FF));
    EXPECT_TRUE(Near(Pixel({0, 150}), 0xFF0000));
}

TEST_F(SdlScene, ScrollViewportClipsItsContent) {
    Node* view = Box(root.get(), "scr_list", {0, 0}, {400, 400}, 0x202020);
    auto* scroll = view->Add<ScrollRect>();
    // The content spans y -800..800 while the viewport shows -200..200. The probes at y = 400 and
    // y = -400 are therefore inside the content but outside the viewport, and black there can only
    // come from clipping.
    Node* content = Box(view, "trs_content", {0, 0}, {400, 1600}, 0x00FF00);
    scroll->content = content;
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({0, 150}), 0x00FF00)) << "inside the viewport";
    EXPECT_TRUE(Near(Pixel({0, 400}), 0x000000)) << "content above the viewport is clipped";
    EXPECT_TRUE(Near(Pixel({0, -400}), 0x000000)) << "content below the viewport is clipped";
    // A node after the list is not clipped.
    Box(root.get(), "img_after", {0, 500}, {100, 100}, 0xFF00FF);
    // The new box reaches the surface with another frame. It sits at y = 500, outside the
    // viewport, so a clip rectangle left set after the list would hide it.
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({0, 500}), 0xFF00FF));
}

TEST_F(SdlScene, FillAmountAndSliderValueShowPartOfTheWidth) {
    Node* bar = Box(root.get(), "img_bar", {0, 600}, {800, 100}, 0xFF0000);
    // The image spans x -400..400, and half of it, measured from the left, leaves -400..0. The
    // probes at -300 and 300 fall on either side of that cut.
    bar->Get<Image>()->fillAmount = 0.5f;
    // A slider shows its value through its "Fill" child.
    Node* slider = Box(root.get(), "sli_time", {0, 0}, {800, 100}, 0x303030);
    auto* s = slider->Add<Slider>();
    // A quarter of 800 units is 200, so the fill should end at x = -200: green at -350, the
    // slider's own grey at 0.
    s->SetValue(0.25f);
    Node* area = slider->AddChild("Fill Area");
    area->StretchToParent();
    // The zero size given here does not matter because the node is stretched right after. Without
    // the slider's value the fill would cover the full width, so grey at x = 0 shows that the
    // value was applied.
    Node* fill = Box(area, "Fill", {0, 0}, {0, 0}, 0x00FF00);
    fill->StretchToParent();
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({-300, 600}), 0xFF0000));
    EXPECT_TRUE(Near(Pixel({300, 600}), 0x000000)) << "right half of a half-filled image";
    EXPECT_TRUE(Near(Pixel({-350, 0}), 0x00FF00)) << "first quarter of the slider";
    EXPECT_TRUE(Near(Pixel({0, 0}), 0x303030)) << "past the slider's value: its background";
}

TEST_F(SdlScene, SpritesAreTintedRotatedAndTheirTextureWindowWraps) {
    // Pictures are loaded while drawing, so the folder has to live until after Draw().
    TempDir dir;
    // Left half red, right half green.
    ASSERT_TRUE(WritePng(dir.File("halves.png"), 2, 1, {0xFF0000, 0x00FF00}));
    ASSERT_TRUE(WritePng(dir.File("white.png"), 1, 1, {0xFFFFFF}));

    Node* tinted = root->AddChild("img_tinted");
    tinted->localPosition = {-300, 600};
    tinted->size = {200, 200};
    auto* img = tinted->Add<Image>();
    img->sprite = dir.File("white.png");
    // The tint multiplies the texture's colour. With a white texel the result is the tint itself,
    // so the probe can compare against plain blue.
    img->color = Rgb(0x0000FF);

    // A tall thin bar turned a quarter becomes a wide one.
    Node* bar = Box(root.get(), "img_bar", {300, 600}, {40, 300}, 0xFFFF00);
    // Upright, the bar spans x 280..320 and y 450..750; turned about its centre, it spans x
    // 150..450 and y 580..620. The probe at (420, 600) is inside the turned shape only and (300,
    // 720) inside the upright one only. The direction of the turn makes no difference to this
    // shape.
    bar->localRotation = 90;

    // The window starts half-way into the texture: green first, then the wrapped-around red.
    Node* raw = root->AddChild("raw_scroll");
    raw->localPosition = {0, -400};
    raw->size = {600, 200};
    auto* r = raw->Add<RawImage>();
    r->texture = dir.File("halves.png");
    // The window runs from u = 0.5 to 1.5 across 600 units. The probe at x = -200 is 100 units in,
    // u = 0.667, the green half; the one at x = 200 is 500 units in, u = 1.333, which wraps to
    // 0.333, the red half.
    r->uvRect = {0.5f, 0, 1, 1};

    backend->Draw();
    EXPECT_TRUE(Near(Pixel({-300, 600}), 0x0000FF)) << Hex(Pixel({-300, 600}));
    EXPECT_TRUE(Near(Pixel({420, 600}), 0xFFFF00)) << "the turned bar reaches sideways";
    EXPECT_TRUE(Near(Pixel({300, 720}), 0x000000)) << "and no longer upwards";
    EXPECT_TRUE(Near(Pixel({-200, -400}), 0x00FF00)) << Hex(Pixel({-200, -400}));
    EXPECT_TRUE(Near(Pixel({200, -400}), 0xFF0000)) << Hex(Pixel({200, -400}));
}

TEST_F(SdlScene, TextIsDrawnInItsColourAndAlignment) {
    // Text needs a font file from the machine, so a machine without one skips this test instead of
    // failing it.
    if (!std::filesystem::exists(DefaultFontFile())) GTEST_SKIP() << "no font at " << DefaultFontFile();
    Node* label = root->AddChild("txt_title");
    label->size = {1000, 300};
    auto* t = label->Add<Text>();
    t->text = "Quiz 问答";
    t->fontSize = 100;
    t->color = Rgb(0x00FF00);
    t->alignment = TextAlign::MiddleLeft;
    backend->Draw();
    // Count lit pixels in the left and right parts of the label.
    int left = 0, right = 0, wrong = 0;
    // One pixel is 5 design units at the fixture's scale, so this step visits neighbouring pixels
    // without reading the same one repeatedly. The rows stay within the label's height of
    // -150..150.
    for (int x = -500; x < 500; x += 5) {
        for (int y = -100; y <= 100; y += 5) {
            const std::uint32_t c = Pixel({static_cast<float>(x), static_cast<float>(y)});
            if (c == 0) continue;
            (x < 0 ? left : right)++;
            // Anti-aliased edges are darker greens, never another hue.
            if ((c & 0xFF00FF) != 0) ++wrong;
        }
    }
    // Glyph shapes depend on the installed font, so the test asks for a modest number of lit
    // pixels and not an exact count.
    EXPECT_GT(left, 20);
    EXPECT_EQ(wrong, 0);
    const int leftAligned = left;
    // The same node is drawn again with nothing but the alignment changed, so a result kept from
    // the first frame must not hold the text in its old place.
    t->alignment = TextAlign::MiddleRight;
    backend->Draw();
    left = right = 0;
    for (int x = -500; x < 500; x += 5)
        for (int y = -100; y <= 100; y += 5)
            if (Pixel({static_cast<float>(x), static_cast<float>(y)}) != 0) (x < 0 ? left : right)++;
    EXPECT_GT(right, left) << "right-aligned text sits to the right";
    // Comparing with the first frame shows that the text really left the left half, and did not
    // merely have more ink on the right.
    EXPECT_GT(leftAligned, left);
}

TEST_F(SdlScene, MissingOrBrokenPictureIsLoggedOnceAndTheFrameGoesOn) {
    TempDir dir;
    // This file exists but cannot be decoded, while the other sprite below names no file at all:
    // two different ways for loading to fail, both expected to leave the node blank.
    ASSERT_TRUE(WriteJunk(dir.File("broken.png")));
    Node* missing = root->AddChild("img_missing");
    missing->size = {300, 300};
    missing->localPosition = {0, 500};
    missing->Add<Image>()->sprite = "Texture/Icon/no_such_icon";
    Node* broken = root->AddChild("img_broken");
    broken->size = {300, 300};
    broken->Add<Image>()->sprite = dir.File("broken.png");
    Box(root.get(), "img_after", {0, -500}, {200, 200}, 0x00FFFF);

    LogCapture log;
    // Several frames are drawn because a failed picture is still wanted in each of them. A count
    // of one shows that the failure is remembered and not reported per frame.
    for (int i = 0; i < 3; ++i) backend->Draw();
    EXPECT_EQ(log.Count("Texture/Icon/no_such_icon"), 1);
    EXPECT_EQ(log.Count("broken.png"), 1);
    EXPECT_TRUE(Near(Pixel({0, 500}), 0x000000)) << "a missing picture shows nothing";
    EXPECT_TRUE(Near(Pixel({0, 0}), 0x000000));
    EXPECT_TRUE(Near(Pixel({0, -500}), 0x00FFFF)) << "later nodes are still drawn";
}

TEST_F(SdlScene, ScreenshotIsAPngOfTheNextFrame) {
    TempDir dir;
    Box(root.get(), "img_caption", {0, 700}, {800, 200}, 0xFF8000);
    const std::string file = dir.File("shot.png");
    // The call only registers the request: it returns true while no file exists yet, and the
    // following Draw() writes it.
    ASSERT_TRUE(backend->SaveScreenshot(file));
    EXPECT_FALSE(std::filesystem::exists(file)) << "written with the next frame";
    backend->Draw();
    ASSERT_TRUE(std::filesystem::exists(file));
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->w, kWidth);
    EXPECT_EQ(shot->h, kHeight);
    // A loaded PNG may come in another pixel layout, such as 24 bits. Converting it gives one
    // 32-bit value per pixel, which the indexing below relies on.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(argb);
    const SDL_FPoint p = Px({0, 700});
    const auto* px = static_cast<const std::uint32_t*>(argb->pixels);
    // The pitch is in bytes and may include padding, so it is divided by 4 to step over rows of
    // 32-bit pixels. Point (0, 700) is pixel (108, 192 - 140) = (108, 52). The mask drops alpha.
    const std::uint32_t at = px[static_cast<int>(p.y) * (argb->pitch / 4) + static_cast<int>(p.x)] & 0xFFFFFF;
    EXPECT_TRUE(Near(at, 0xFF8000)) << Hex(at);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);

    // A folder that does not exist is reported by the call itself, without waiting for a frame.
    EXPECT_FALSE(backend->SaveScreenshot(dir.File("no/such/folder/shot.png")));
}

TEST(SdlOffscreen, TheAppsOffscreenRendererDrawsOnlyTheFramesAScreenshotNeeds) {
    std::unique_ptr<IWindowBackend> backend = CreateOffscreenRenderer(108, 192);
    // The factory returns the general interface; setting the scene and reading pixels are done
    // through the concrete class.
    auto* sdl = dynamic_cast<SdlWindowBackend*>(backend.get());
    ASSERT_TRUE(sdl);
    Node canvas("Canvas");
    canvas.size = {1080, 1920};
    Node* box = canvas.AddChild("img_box");
    box->size = {400, 400};
    box->Add<Image>()->color = Rgb(0xFF0000);
    sdl->SetSceneSource([&] { return std::vector<Node*>{&canvas}; });
    // Starting from 1 makes the later 0 meaningful: it must have been written by ReadPixel, not
    // left over. Pixel (54, 96) is the centre of the surface, in the middle of the red box.
    std::uint32_t rgb = 1;
    backend->Draw();
    ASSERT_TRUE(sdl->ReadPixel(54, 96, rgb));
    EXPECT_EQ(rgb, 0u) << "an unseen frame is not drawn";
    TempDir dir;
    ASSERT_TRUE(backend->SaveScreenshot(dir.File("shot.png")));
    // The pending screenshot is what makes this Draw() render, although the scene is the same as
    // before.
    backend->Draw();
    ASSERT_TRUE(sdl->ReadPixel(54, 96, rgb));
    EXPECT_TRUE(Near(rgb, 0xFF0000)) << Hex(rgb);
    EXPECT_TRUE(std::filesystem::exists(dir.File("shot.png")));
}
