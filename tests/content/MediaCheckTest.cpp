// The format checks must refuse damaged files, or the reference test would pass on garbage.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/MediaCheck.h"

namespace {

// Feeds the media checks two sorts of bytes: small GIF and WAV images built by hand, where each
// field is known, and packaged assets read whole into memory. Damage is applied to copies in
// memory, so the assets on disk stay as they are. Valid input is checked as well as broken input,
// because a check that refused everything would otherwise pass the damage tests. The tests share
// no state and can run in any order.
std::string Packaged(const std::string& rel) {
    std::ifstream in(std::string(QUIZ_ASSETS_DIR) + "/" + rel, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps the dot, as ByExtension is called with names such as ".gif". The path must contain a dot:
// without one, substr gets npos and throws.
std::string Ext(const std::string& path) {
    return path.substr(path.find_last_of('.'));
}

// A GIF with one global colour table, `frames` images (each after a graphic control
// extension) and, unless `trailer` is false, the closing trailer.
std::string HandmadeGif(int frames, bool trailer = true) {
    // The lengths are spelled out because most pieces hold zero bytes, at which a plain literal
    // would end. The fixed part takes 19 bytes, each frame 23 and the trailer 1, so two frames
    // make 66 bytes.
    std::string g("GIF89a", 6);
    g += std::string("\x02\x00\x03\x00", 4);  // 2 x 3 screen
    g += std::string("\x80\x00\x00", 3);      // global table of 2 colours
    g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int i = 0; i < frames; ++i) {
        g += std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);           // graphic control
        g += std::string("\x2C\x00\x00\x00\x00\x02\x00\x03\x00\x00", 10);  // descriptor
        g += std::string("\x02\x02\x44\x01\x00", 5);                       // LZW data
    }
    if (trailer) g += '\x3B';
    return g;
}

TEST(MediaCheck, GifFramesAreCountedAndDamageIsRefused) {
    for (int n : {1, 2, 5}) {
        const MediaInfo m = media_check::Gif(HandmadeGif(n));
        ASSERT_TRUE(m.ok()) << m.error;
        EXPECT_EQ(m.frames, n);
        EXPECT_EQ(m.width, 2);
        EXPECT_EQ(m.height, 3);
    }
    EXPECT_FALSE(media_check::Gif(HandmadeGif(2, false)).ok()) << "no trailer";
    std::string cut = HandmadeGif(2);
    // Four bytes remove the trailer and the last three bytes of picture data. The last frame then
    // ends on a sub-block length of 2 with nothing after it.
    EXPECT_FALSE(media_check::Gif(cut.substr(0, cut.size() - 4)).ok()) << "last frame cut";
    std::string junk = HandmadeGif(1);
    // Goes in just before the trailer, where the reader expects the start of the next block.
    junk.insert(junk.size() - 1, "\x99");
    EXPECT_FALSE(media_check::Gif(junk).ok()) << "unknown block";
    EXPECT_FALSE(media_check::Gif(HandmadeGif(0)).ok()) << "no image at all";
}

TEST(MediaCheck, DamagedCopiesOfPackagedFilesAreRefused) {
    using Mutation = std::function<std::string(std::string)>;
    auto dropTail = [](std::size_t n) {
        return Mutation([n](std::string s) { return s.substr(0, s.size() - n); });
    };
    auto half = Mutation([](std::string s) { return s.substr(0, s.size() / 2); });
    // XOR with a non-zero mask changes the byte whatever its value, so the damage can't turn out
    // to be a no-op. The offset must lie inside the file.
    auto flip = [](std::size_t at) {
        return Mutation([at](std::string s) {
            s[at] = static_cast<char>(s[at] ^ 0x5A);
            return s;
        });
    };
    auto flipMiddle = Mutation([](std::string s) {
        s[s.size() / 2] = static_cast<char>(s[s.size() / 2] ^ 0x5A);
        return s;
    });
    // The offsets follow the formats: a PNG end chunk is 12 bytes long and byte 18 is part of the
    // width, "WAVE" fills bytes 8 to 11 of a WAV file, and "ftyp" fills bytes 4 to 7 of an MP4.
    const struct {
        const char* file;
        const char* damage;
        Mutation mutate;
    } cases[] = {
        {"Texture/prop/jinbi.png", "end chunk missing", dropTail(12)},
        {"Texture/prop/jinbi.png", "header byte changed", flip(18)},
        {"Texture/prop/jinbi.png", "picture data changed", flipMiddle},
        {"Gif/anim.gif", "trailer missing", dropTail(1)},
        {"Gif/anim.gif", "second half missing", half},
        {"Audio/system/audiobtn.wav", "samples cut off", half},
        {"Audio/system/audiobtn.wav", "not WAVE", flip(9)},
        {"Audio/system/new_bg.ogg", "last page cut off", dropTail(100)},
        {"Audio/system/new_bg.ogg", "codec id changed", flip(30)},
        {"Video/quiz.mp4", "second half missing", half},
        {"Video/quiz.mp4", "no ftyp", flip(5)},
        {"Fonts/wqy-microhei.ttc", "no font tag", flip(0)},
    };
    for (const auto& c : cases) {
        const std::string bytes = Packaged(c.file);
        // Packaged returns an empty string for a file it can't open, so a missing asset stops here
        // instead of counting as refused damage.
        ASSERT_FALSE(bytes.empty()) << c.file;
        // The untouched bytes must pass first; only then does a refusal of the changed copy show
        // that the damage was noticed.
        const MediaInfo good = media_check::ByExtension(Ext(c.file), bytes);
        EXPECT_TRUE(good.ok()) << c.file << ": " << good.error;
        EXPECT_FALSE(media_check::ByExtension(Ext(c.file), c.mutate(bytes)).ok())
            << c.file << ": " << c.damage;
    }
}

TEST(MediaCheck, WavWithoutSamplesIsRefused) {
    auto riff = [](const std::string& chunks) {
        // The RIFF size counts the four bytes of "WAVE" plus the chunks, least significant byte
        // first. With fmt (24 bytes) and data (10 bytes) it is 38, stored as 26 00 00 00 in hex.
        const auto n = static_cast<unsigned>(chunks.size() + 4);
        std::string s = "RIFF";
        for (int i = 0; i < 4; ++i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
        return s + "WAVE" + chunks;
    };
    const std::string fmt("fmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0", 24);
    const std::string data("data\x02\0\0\0\0\0", 10);
    EXPECT_TRUE(media_check::Wav(riff(fmt + data)).ok()) << media_check::Wav(riff(fmt + data)).error;
    EXPECT_FALSE(media_check::Wav(riff(fmt)).ok()) << "no data chunk";
    EXPECT_FALSE(media_check::Wav(riff(data + fmt)).ok()) << "data before fmt";
    // An odd-sized last chunk without its pad byte: the walk must stop at the end of the file.
    EXPECT_FALSE(media_check::Wav(riff(fmt + std::string("LIST\x01\0\0\0x", 9))).ok());
}

TEST(MediaCheck, AFileOfAnotherKindIsRefused) {
    const std::string png = Packaged("Texture/prop/jinbi.png");
    const std::string wav = Packaged("Audio/system/audiobtn.wav");
    const std::string gif = Packaged("Gif/anim.gif");
    EXPECT_FALSE(media_check::ByExtension(".gif", png).ok());
    EXPECT_FALSE(media_check::ByExtension(".ogg", wav).ok());
    EXPECT_FALSE(media_check::ByExtension(".mp4", gif).ok());
    EXPECT_FALSE(media_check::ByExtension(".webm", png).ok());
    EXPECT_FALSE(media_check::ByExtension(".png", gif).ok());
    // The bytes are a valid PNG, so the refusal comes from the extension alone.
    EXPECT_FALSE(media_check::ByExtension(".bmp", png).ok()) << "no player reads this kind";
}

TEST(MediaCheck, PngSizeComesFromTheHeader) {
    const MediaInfo m = media_check::Png(Packaged("Texture/Topic/q_img1.png"));
    ASSERT_TRUE(m.ok()) << m.error;
    // The question picture is drawn for the wide question area.
    EXPECT_GT(m.width, m.height);
    EXPECT_GE(m.height, 200);
}

}  // namespace
