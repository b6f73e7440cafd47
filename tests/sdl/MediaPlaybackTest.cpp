// Animated pictures and video clips on raw images, and what a bad file does.
#include <gtest/gtest.h>

#include <chrono>

#include "SdlSceneFixture.h"
#include "SdlTestFiles.h"
#include "engine/Media.h"
#include "engine/sdl/SceneRenderer.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

namespace {

// The tests put animated pictures and video clips on raw images and watch one canvas point until
// the expected colour appears. Playback moves on with time, so the helper keeps drawing and
// reading the pixel until it matches or a deadline passes, rather than counting frames. Media
// files are written to a temporary directory as each test needs them. The last test plays damaged
// and absent files and checks that each is logged once while the rest of the scene is still drawn.
class SdlMedia : public SdlScene {
  protected:
    Node* Surface(const std::string& name, Vec2 pos) {
        Node* n = root->AddChild(name);
        n->localPosition = pos;
        n->size = {400, 400};
        n->Add<RawImage>();
        return n;
    }
    // Draws frames until the canvas point shows the colour (or the deadline passes).
    bool DrawUntil(Vec2 p, std::uint32_t rgb,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
        return WaitFor(
            [&] {
                // The frame must be drawn before the pixel is read, or the check would see the
                // previous one. The tolerance of 40 leaves room for colours that video compression
                // has shifted.
                backend->Draw();
                return Near(Pixel(p), rgb, 40);
            },
            deadline);
    }
    TempDir dir;
};

}  // namespace

TEST_F(SdlMedia, AnimatedPictureCyclesThroughItsFrames) {
    const std::string gif = dir.File("anim.gif");
    ASSERT_TRUE(WriteGif(gif, 4, 4, {0xFF0000, 0x00FF00}, 5));
    Node* n = Surface("raw_topic_content", {0, 0});
    n->Add<GifPlayer>()->Play(gif);
    EXPECT_TRUE(DrawUntil({0, 0}, 0xFF0000)) << Hex(Pixel({0, 0}));
    EXPECT_TRUE(DrawUntil({0, 0}, 0x00FF00)) << "second frame after its delay";
    // Red was already seen before green, so seeing it a third time round means the animation went
    // back to its first frame.
    EXPECT_TRUE(DrawUntil({0, 0}, 0xFF0000)) << "and round again";
    n->Get<GifPlayer>()->Stop();
    backend->Draw();
    EXPECT_TRUE(Near(Pixel({0, 0}), 0x000000)) << "a stopped player shows the raw image's own texture (none)";
}

TEST_F(SdlMedia, VideoClipIsDecodedIntoTheSurfaceAndLoops) {
    const std::string clip = dir.File("clip.mp4");
    // Half a second of blue, then half a second of yellow.
    std::vector<std::uint32_t> frames(5, 0x0000FF);
    // resize fills only the new places, so the first five frames stay blue and the last five are
    // yellow: ten frames at ten a second.
    frames.resize(10, 0xFFFF00);
    if (!WriteVideo(clip, 32, 32, frames, 10)) GTEST_SKIP() << "no MPEG-4 encoder in this FFmpeg";
    Node* n = Surface("raw_topic_video", {0, 0});
    auto* video = n->Add<VideoSurface>();
    video->clip = clip;
    video->Play();
    EXPECT_TRUE(DrawUntil({0, 0}, 0x0000FF)) << Hex(Pixel({0, 0}));
    EXPECT_TRUE(DrawUntil({0, 0}, 0xFFFF00)) << Hex(Pixel({0, 0}));
    EXPECT_TRUE(DrawUntil({0, 0}, 0x0000FF)) << "looped back to the start";
    EXPECT_EQ(backend->scene().media().videoCount(), 1u);
    video->Stop();
    // The decoder count is read after one more draw, so the renderer has had a frame in which to
    // see that the clip has stopped.
    backend->Draw();
    EXPECT_EQ(backend->scene().media().videoCount(), 0u) << "a stopped clip lets its decoder go";
}

TEST_F(SdlMedia, BadMediaFilesAreLoggedOnceAndTheFrameGoesOn) {
    ASSERT_TRUE(WriteJunk(dir.File("broken.gif")));
    ASSERT_TRUE(WriteJunk(dir.File("broken.mp4")));
    // Two players get files full of junk and two get paths that do not exist, so both kinds of
    // failure are covered for pictures and for clips.
    Surface("raw_gif", {-300, 500})->Add<GifPlayer>()->Play(dir.File("broken.gif"));
    Surface("raw_nogif", {300, 500})->Add<GifPlayer>()->Play("Gif/no_such.gif");
    auto* missing = Surface("raw_novideo", {-300, -500})->Add<VideoSurface>();
    missing->clip = "Video/no_such";
    missing->Play();
    auto* broken = Surface("raw_badvideo", {300, -500})->Add<VideoSurface>();
    broken->clip = dir.File("broken.mp4");
    broken->Play();
    Box(root.get(), "img_after", {0, 0}, {100, 100}, 0xFF00FF);

    // Capturing starts before the first draw, so messages logged while drawing are all counted.
    LogCapture log;
    ASSERT_TRUE(WaitFor([&] {
        backend->Draw();
        return log.Has("broken.mp4");  // the decoder gives up on its own thread
    }));
    // These extra frames give a failure that is retried on every draw the chance to log again,
    // which the counts below would show.
    for (int i = 0; i < 5; ++i) backend->Draw();
    // Playing the same files again does not log again.
    broken->Play();
    missing->Play();
    for (int i = 0; i < 5; ++i) backend->Draw();
    EXPECT_EQ(log.Count("broken.gif"), 1);
    EXPECT_EQ(log.Count("Gif/no_such.gif"), 1);
    EXPECT_EQ(log.Count("Video/no_such"), 1);
    EXPECT_EQ(log.Count("broken.mp4"), 1);
    EXPECT_TRUE(Near(Pixel({0, 0}), 0xFF00FF)) << "the rest of the frame is drawn";
    EXPECT_TRUE(Near(Pixel({300, -500}), 0x000000));
}
