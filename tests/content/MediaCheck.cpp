/*
 * Checks media files by their structure, without decoding any picture or sound: for most formats
 * it looks for the right signature and then follows chunks, blocks, pages or boxes to detect a
 * truncated file. File loads the bytes and takes the extension from the path, and ByExtension
 * picks the checker. A checker reports failure through the error text of the returned MediaInfo;
 * on success that text is left alone, and sizes and frame counts are filled in only where the
 * checker reads them. Checkers work on views of the caller's bytes and keep nothing between calls.
 */
#include "content/MediaCheck.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace media_check {
namespace {

// Reads four bytes, highest first: 00 00 01 00 gives 256. It does no range check, so callers must
// make sure that `at + 3` is inside the view. The cast through unsigned char stops bytes from 0x80
// up from being sign-extended into the higher bits.
std::uint32_t Be32(std::string_view b, std::size_t at) {
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// Lowest byte first, so 00 01 00 00 gives 256. WAV uses this order, while PNG and MP4 use Be32.
std::uint32_t Le32(std::string_view b, std::size_t at) {
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

unsigned Le16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8);
}

unsigned char U8(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}

// Builds a new result, so anything read before the failure, such as a picture's width, is dropped
// and only the reason is returned.
MediaInfo Fail(std::string why) {
    MediaInfo m;
    m.error = std::move(why);
    return m;
}

// The CRC-32 of PNG chunks (ISO 3309, reflected 0xEDB88320).
std::uint32_t Crc32(std::string_view data) {
    // Built on the first call and shared afterwards; C++ guarantees that a static local is
    // initialised once even with several threads. Each entry is the effect of eight single-bit
    // steps on one byte value, which lets the loop below take a whole byte at a time.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    // Without the cast a negative char would still index correctly because of the mask, and the
    // cast keeps the byte's value plain; the low byte of the state picks the entry and the rest
    // moves down by eight bits.
    for (char ch : data) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Limits each side separately, and also ensures that the unsigned sizes fit into an int.
constexpr std::uint32_t kMaxPictureSide = 8192;

}  // namespace

MediaInfo Png(std::string_view b) {
    static constexpr std::string_view kSig("\x89PNG\r\n\x1a\n", 8);
    if (b.size() < 8 || b.substr(0, 8) != kSig) return Fail("no PNG signature");
    MediaInfo m;
    std::size_t at = 8;
    bool first = true, sawData = false, sawEnd = false;
    while (at < b.size()) {
        // Length, type and CRC take 12 bytes even when the body is empty. The check also keeps the
        // subtraction in the next bounds test from wrapping below zero.
        if (b.size() - at < 12) return Fail("chunk header cut off at byte " + std::to_string(at));
        const std::uint32_t len = Be32(b, at);
        const std::string_view type = b.substr(at + 4, 4);
        // Written as a subtraction because `at + 12 + len` could overflow where size_t has 32
        // bits.
        if (len > b.size() - at - 12) return Fail("chunk " + std::string(type) + " runs past the end");
        const std::string_view body = b.substr(at + 8, len);
        // The CRC covers the type and the body but not the length. For a 13-byte IHDR that is 17
        // bytes, with the stored value starting 21 bytes into the chunk.
        if (Crc32(b.substr(at + 4, 4 + len)) != Be32(b, at + 8 + len))
            return Fail("bad CRC in chunk " + std::string(type));
        // IHDR has to come first, and its exact length is tested before the fixed offsets into the
        // body are read.
        if (first) {
            if (type != "IHDR" || len != 13) return Fail("first chunk is not a 13-byte IHDR");
            const std::uint32_t w = Be32(body, 0), h = Be32(body, 4);
            const unsigned depth = U8(body, 8), colour = U8(body, 9);
            if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide)
                return Fail("implausible size " + std::to_string(w) + "x" + std::to_string(h));
            if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
                return Fail("bad bit depth");
            if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6)
                return Fail("bad colour type");
            m.width = static_cast<int>(w);
            m.height = static_cast<int>(h);
            first = false;
        }
        if (type == "IDAT") sawData = true;
        at += 12 + len;
        // The walk ends at IEND; bytes after it are not looked at.
        if (type == "IEND") {
            sawEnd = true;
            break;
        }
    }
    // Still set when the file ends right after the signature.
    if (first) return Fail("no IHDR");
    if (!sawData) return Fail("no IDAT");
    if (!sawEnd) return Fail("no IEND (file cut off)");
    m.frames = 1;
    return m;
}

MediaInfo Jpeg(std::string_view b) {
    // The size test comes first because both this line and the next index the bytes directly, the
    // next one from the end.
    if (b.size() < 4 || U8(b, 0) != 0xFF || U8(b, 1) != 0xD8 || U8(b, 2) != 0xFF) return Fail("no JPEG SOI");
    if (U8(b, b.size() - 2) != 0xFF || U8(b, b.size() - 1) != 0xD9) return Fail("no JPEG EOI (file cut off)");
    MediaInfo m;
    // The frame header isn't parsed, so no width or height is set for a JPEG.
    m.frames = 1;
    return m;
}

MediaInfo Gif(std::string_view b) {
    // 13 bytes are the 6-byte signature plus the 7-byte screen descriptor, which covers each fixed
    // offset read before the walk.
    if (b.size() < 13 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a"))
        return Fail("no GIF header");
    MediaInfo m;
    m.width = static_cast<int>(Le16(b, 6));
    m.height = static_cast<int>(Le16(b, 8));
    if (m.width == 0 || m.height == 0) return Fail("zero screen size");
    std::size_t at = 13;
    // The low three bits n stand for 2^(n+1) colours of three bytes each: n = 7 gives 256 colours,
    // or 768 bytes to skip.
    if (U8(b, 10) & 0x80) at += 3u * (2u << (U8(b, 10) & 7));  // global colour table
    // Sub-blocks: a length byte and that many bytes, until a zero length.
    auto skipSubBlocks = [&](std::size_t& p) {
        // Moves the caller's position forward. A length byte may carry `p` past the end; the loop
        // condition catches that and the result is false, so true means that the closing zero byte
        // was really found.
        while (p < b.size()) {
            const unsigned n = U8(b, p++);
            if (n == 0) return true;
            p += n;
        }
        return false;
    };
    while (true) {
        // The colour table skip above isn't bounds-checked itself, so this test must come before
        // the next byte is read.
        if (at >= b.size()) return Fail("no trailer (file cut off)");
        const unsigned tag = U8(b, at++);
        if (tag == 0x3B) break;
        if (tag == 0x21) {  // extension: label, then sub-blocks
            ++at;
            if (!skipSubBlocks(at)) return Fail("extension cut off");
        } else if (tag == 0x2C) {  // image: descriptor, optional local table, LZW data
            // Nine descriptor bytes follow the tag, and at least one more is needed after them.
            // The flags are the last of the nine, at offset 8.
            if (b.size() - at < 10) return Fail("image descriptor cut off");
            const unsigned flags = U8(b, at + 8);
            at += 9;
            if (flags & 0x80) at += 3u * (2u << (flags & 7));
            // A local colour table can move the position beyond the end, so it is tested again
            // before the code size is read.
            if (at >= b.size()) return Fail("image cut off");
            const unsigned codeSize = U8(b, at++);
            if (codeSize < 2 || codeSize > 8) return Fail("bad LZW code size");
            if (!skipSubBlocks(at)) return Fail("image data cut off");
            // Counted only once the image data is complete, so an animation reports its number of
            // full frames.
            ++m.frames;
        } else {
            // `at` already stands behind the tag, hence the minus one.
            return Fail("unknown block " + std::to_string(tag) + " at byte " + std::to_string(at - 1));
        }
    }
    if (m.frames == 0) return Fail("no image");
    return m;
}

MediaInfo Wav(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return Fail("no RIFF/WAVE header");
    // The stored size leaves out the first 8 bytes. The `ull` makes the sum 64 bits wide, so a
    // size close to 2^32 can't wrap to a small number and pass.
    if (Le32(b, 4) + 8ull > b.size()) return Fail("RIFF size beyond the file (cut off)");
    bool fmt = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {  // a pad byte may step past the end
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t len = Le32(b, at + 4);
        if (len > b.size() - at - 8) return Fail("chunk " + std::string(id) + " runs past the end");
        if (id == "fmt ") {
            if (len < 16) return Fail("short fmt chunk");
            // Offsets count from the chunk start, whose header takes 8 bytes: format at 0 of the
            // body, channels at 2, rate at 4 and bits at 14. The 16-byte minimum above covers all
            // of them.
            const unsigned format = Le16(b, at + 8), channels = Le16(b, at + 10), bits = Le16(b, at + 22);
            const std::uint32_t rate = Le32(b, at + 12);
            if (format != 1 && format != 3 && format != 0xFFFE) return Fail("not PCM");
            if (channels < 1 || channels > 2) return Fail("bad channel count");
            if (rate < 8000 || rate > 96000) return Fail("bad sample rate");
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail("bad sample size");
            fmt = true;
        } else if (id == "data") {
            // The order is part of the rule: samples can't be interpreted before their format is
            // known. The first data chunk that has samples ends the walk.
            if (!fmt) return Fail("data before fmt");
            if (len == 0) return Fail("no samples");
            return MediaInfo{};
        }
        // Chunks are padded to an even length: a body of 5 bytes takes 8 + 5 + 1 = 14 bytes in
        // total.
        at += 8 + len + (len & 1);
    }
    return Fail("no data chunk");
}

MediaInfo Ogg(std::string_view b) {
    std::size_t at = 0;
    int pages = 0;
    bool ended = false;
    while (at < b.size()) {
        // 27 is the fixed part of a page header, whose last byte gives the number of segments.
        if (b.size() - at < 27 || b.substr(at, 4) != "OggS")
            return Fail("no Ogg page at byte " + std::to_string(at));
        if (U8(b, at + 4) != 0) return Fail("bad Ogg version");
        const unsigned type = U8(b, at + 5);
        const unsigned segments = U8(b, at + 26);
        if (b.size() - at - 27 < segments) return Fail("segment table cut off");
        std::size_t body = 0;
        // The body size is the sum of the segment table: entries 255, 255 and 10 make 520 bytes.
        for (unsigned i = 0; i < segments; ++i) body += U8(b, at + 27 + i);
        const std::size_t start = at + 27 + segments;
        if (body > b.size() - start) return Fail("page cut off");
        if (pages == 0) {
            if (!(type & 0x02)) return Fail("first page lacks the stream-start flag");
            const std::string_view packet = b.substr(start, body);
            // A body shorter than the marker is fine here: substr cuts to what is there and the
            // comparison simply fails. The explicit length 7 counts the leading byte 01 together
            // with "vorbis".
            if (packet.substr(0, 7) != std::string_view("\x01vorbis", 7) && packet.substr(0, 8) != "OpusHead")
                return Fail("stream is neither Vorbis nor Opus");
        }
        // Overwritten by each page, so after the loop it tells about the last page only.
        ended = (type & 0x04) != 0;
        ++pages;
        at = start + body;
    }
    // The first page carries the codec header, so a lone page can't hold a usable stream. An empty
    // input ends up here too.
    if (pages < 2) return Fail("no audio pages");
    if (!ended) return Fail("last page lacks the stream-end flag (cut off)");
    return MediaInfo{};
}

MediaInfo Mp3(std::string_view b) {
    if (b.size() >= 10 && b.substr(0, 3) == "ID3") return MediaInfo{};
    // Looks for eleven set bits, all of the first byte and the top three of the second, which
    // begin an MPEG audio frame. Only the start of the file is examined.
    if (b.size() >= 4 && U8(b, 0) == 0xFF && (U8(b, 1) & 0xE0) == 0xE0) return MediaInfo{};
    return Fail("no ID3 tag or MPEG frame sync");
}

MediaInfo Mp4(std::string_view b) {
    std::size_t at = 0;
    bool ftyp = false, moov = false, mdat = false;
    while (at < b.size()) {
        if (b.size() - at < 8) return Fail("box header cut off");
        std::uint64_t len = Be32(b, at);
        const std::string_view type = b.substr(at + 4, 4);
        // Two lengths are special: 1 means that the real size follows as 64 bits, and 0 means that
        // the box reaches to the end of the file.
        if (len == 1) {
            if (b.size() - at < 16) return Fail("large box header cut off");
            len = (static_cast<std::uint64_t>(Be32(b, at + 8)) << 32) | Be32(b, at + 12);
        } else if (len == 0) {
            len = b.size() - at;
        }
        // A length under 8 wouldn't even cover the box's own header. Refusing it keeps the walk
        // moving forward from box to box.
        if (len < 8 || len > b.size() - at) return Fail("box " + std::string(type) + " runs past the end");
        if (at == 0 && type != "ftyp") return Fail("no ftyp box first");
        ftyp = ftyp || type == "ftyp";
        moov = moov || type == "moov";
        mdat = mdat || type == "mdat";
        at += static_cast<std::size_t>(len);
    }
    // Other first boxes are refused inside the loop, so this is reached only for empty input.
    if (!ftyp) return Fail("no ftyp box");
    if (!moov) return Fail("no moov box");
    if (!mdat) return Fail("no mdat box");
    return MediaInfo{};
}

MediaInfo Webm(std::string_view b) {
    if (b.size() < 4 || b.substr(0, 4) != std::string_view("\x1A\x45\xDF\xA3", 4))
        return Fail("no EBML header");
    if (b.find("webm") == std::string_view::npos) return Fail("EBML doc type is not webm");
    return MediaInfo{};
}

MediaInfo Font(std::string_view b) {
    if (b.size() < 12) return Fail("too short for a font");
    const std::string_view tag = b.substr(0, 4);
    // The explicit length is needed because the second tag contains zero bytes; built from the
    // bare literal, the view would end at the first zero, be empty and never match.
    if (tag == "ttcf" || tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true")
        return MediaInfo{};
    return Fail("no TrueType/OpenType/collection tag");
}

// The extension includes its dot and is compared exactly, so ".PNG" and ".jpeg" end in the failure
// below. A new format needs its checker and a line here.
MediaInfo ByExtension(std::string_view ext, std::string_view bytes) {
    if (ext == ".png") return Png(bytes);
    if (ext == ".jpg") return Jpeg(bytes);
    if (ext == ".gif") return Gif(bytes);
    if (ext == ".wav") return Wav(bytes);
    if (ext == ".ogg") return Ogg(bytes);
    if (ext == ".mp3") return Mp3(bytes);
    if (ext == ".mp4") return Mp4(bytes);
    if (ext == ".webm") return Webm(bytes);
    if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") return Font(bytes);
    return Fail("no media kind has the extension \"" + std::string(ext) + "\"");
}

MediaInfo File(const std::string& path) {
    // Binary mode prevents newline translation, which on Windows would change the bytes and upset
    // signatures, lengths and checksums.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "pack.v1/readme" has no extension even
    // though it contains a dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Fail("no extension: " + path);
    // The views point into `path` and `bytes`, which live until this call returns; the result owns
    // its error text and can safely outlast them.
    return ByExtension(std::string_view(path).substr(dot), bytes);
}

}  // namespace media_check
