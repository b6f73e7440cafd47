// The decoding thread against the main thread taking frames and dropping decoders mid-clip.
#include <gtest/gtest.h>

#include <chrono>

#include "SdlTestFiles.h"
#include "engine/sdl/VideoDecoder.h"
#include "support/WaitFor.h"

TEST(VideoDecoder, LoopingClipKeepsItsTimelineGoingAndFramesStayInOrder) {
    TempDir dir;
    const std::string clip = dir.File("clip.mp4");
    if (!WriteVideo(clip, 32, 32, std::vector<std::uint32_t>(5, 0x00FF00), 10))
        GTEST_SKIP() << "no MPEG-4 encoder";
    VideoDecoder decoder(clip, true);
    // Ask for frames far ahead of real time: the timeline must run past the half-second clip.
    double clock = 0, last = -1;
    int taken = 0;
    ASSERT_TRUE(WaitFor([&] {
        VideoDecoder::Frame f;
        if (decoder.TakeDue(clock, f)) {
            EXPECT_GT(f.time, last);
            EXPECT_EQ(f.w, 32);
            EXPECT_EQ(f.rgba.size(), 32u * 32u * 4u);
            last = f.time;
            ++taken;
        }
        clock += 0.05;
        return last >= 1.2;
    }));
    EXPECT_FALSE(decoder.failed());
    EXPECT_GE(taken, 3);
}

TEST(VideoDecoder, ClipWithoutLoopFinishesAndBadFilesFail) {
    TempDir dir;
    const std::string clip = dir.File("clip.mp4");
    if (!WriteVideo(clip, 32, 32, std::vector<std::uint32_t>(3, 0xFF0000), 10))
        GTEST_SKIP() << "no MPEG-4 encoder";
    VideoDecoder once(clip, false);
    VideoDecoder::Frame f;
    EXPECT_TRUE(WaitFor([&] {
        once.TakeDue(1e9, f);
        return once.finished();
    }));
    ASSERT_TRUE(WriteJunk(dir.File("junk.mp4")));
    VideoDecoder junk(dir.File("junk.mp4"), true);
    EXPECT_TRUE(WaitFor([&] { return junk.failed(); }));
    EXPECT_FALSE(junk.error().empty());
}

TEST(VideoDecoder, DroppingDecodersMidClipNeitherHangsNorRaces) {
    TempDir dir;
    const std::string clip = dir.File("clip.mp4");
    if (!WriteVideo(clip, 64, 48, std::vector<std::uint32_t>(20, 0x3366CC), 20))
        GTEST_SKIP() << "no MPEG-4 encoder";
    for (int round = 0; round < 20; ++round) {
        VideoDecoder decoder(clip, true);
        VideoDecoder::Frame f;
        // Some rounds take nothing (the thread blocks on a full queue), some take a few frames.
        for (int i = 0; i < round % 4; ++i) WaitFor([&] { return decoder.TakeDue(1e9, f); });
    }
    SUCCEED();
}
