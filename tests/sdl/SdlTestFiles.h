/*
 * Writes tiny media files whose content is known exactly, so a test can compare what was decoded
 * with what it asked for. A test creates a TempDir, takes paths from File() and passes them to the
 * writers, whose bool result says whether the file could be produced. PNG and video go through
 * libraries, while GIF and WAV are assembled byte by byte in a string and stored by Save(). The
 * TempDir must outlive whatever reads the files.
 */
#pragma once
// Small media files written at test time: PNG pictures, animated GIFs, WAV sounds and a short
// MPEG-4 clip encoded with FFmpeg's libraries, in a temporary folder removed afterwards.
// Header-only: both test programs of this folder use it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Owns its folder: the constructor creates it and the destructor deletes it with its contents.
// Copying is disabled because two owners would delete the same folder.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A w x h PNG; pixel (x, y) = colours[y * w + x] as 0xRRGGBB.
bool WritePng(const std::string& file, int w, int h, const std::vector<std::uint32_t>& colours);
// A w x h animated GIF, one solid colour (0xRRGGBB) per frame, each shown delayCs hundredths of a second.
bool WriteGif(const std::string& file, int w, int h, const std::vector<std::uint32_t>& frames, int delayCs);
// A mono 16-bit WAV of `seconds` of a quiet tone.
bool WriteWav(const std::string& file, double seconds);
// An MPEG-4 clip of `frames` solid-colour frames (0xRRGGBB each) at `fps`; false when the encoder is missing.
bool WriteVideo(const std::string& file, int w, int h, const std::vector<std::uint32_t>& frames, int fps);
// Any bytes that are no valid media file.
bool WriteJunk(const std::string& file);

#include <SDL.h>
#include <SDL_image.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <fstream>
#include <random>

inline TempDir::TempDir() {
    std::random_device rd;
    // Two random numbers in the name keep test programs running side by side out of each other's
    // folders.
    path_ = std::filesystem::temp_directory_path() /
            ("quiz_sdl_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

inline TempDir::~TempDir() {
    // With an error code, remove_all reports a failed deletion there and does not throw, which
    // matters in a destructor. A leftover folder does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

inline bool WritePng(const std::string& file, int w, int h, const std::vector<std::uint32_t>& colours) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        // Rows are located by pitch, which is in bytes and may exceed w * 4, hence the byte
        // pointer before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        // The input colours carry no alpha, so it is set to opaque here. The list must hold at
        // least w * h entries.
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | colours[static_cast<std::size_t>(y * w + x)];
    }
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

namespace sdl_test_files {
// Low byte first, as both GIF and WAV expect: 300 (0x012C) is stored as 2C 01.
inline void Put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline bool Save(const std::string& file, const std::string& bytes) {
    std::ofstream f(file, std::ios::binary);
    f << bytes;
    return static_cast<bool>(f);
}
}  // namespace sdl_test_files

inline bool WriteGif(const std::string& file, int w, int h, const std::vector<std::uint32_t>& frames,
                     int delayCs) {
    std::string g = "GIF89a";
    sdl_test_files::Put16(g, w);
    sdl_test_files::Put16(g, h);
    // The explicit lengths here and below are needed because the literals contain zero bytes, at
    // which a string built from a plain literal would end.
    g += std::string("\x80\x00\x00", 3);  // 2-entry global table, background 0
    g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
    for (std::uint32_t c : frames) {
        // A graphic control block precedes each picture; it carries that frame's delay, so the
        // delay has to be written per frame.
        g += std::string("\x21\xF9\x04\x04", 4);
        sdl_test_files::Put16(g, delayCs);
        g += std::string("\x00\x00", 2);
        g.push_back('\x2C');
        sdl_test_files::Put16(g, 0);
        sdl_test_files::Put16(g, 0);
        sdl_test_files::Put16(g, w);
        sdl_test_files::Put16(g, h);
        g.push_back('\x80');  // 2-entry local table: the frame's colour twice
        for (int i = 0; i < 2; ++i) {
            g.push_back(static_cast<char>((c >> 16) & 0xFF));
            g.push_back(static_cast<char>((c >> 8) & 0xFF));
            g.push_back(static_cast<char>(c & 0xFF));
        }
        // LZW with 3-bit codes kept constant by a clear code before every pixel.
        g.push_back('\x02');
        std::string data;
        std::uint32_t acc = 0;
        int bits = 0;
        // Packs 3-bit codes into bytes, lowest bits first. Codes 4, 0, 4 give 9 bits with the
        // value 4 + (4 << 6) = 0x104: byte 04 is written and one bit stays in acc for the next
        // code.
        auto code = [&](std::uint32_t v) {
            acc |= v << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(static_cast<char>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        // Code 4 clears the decoder's table and code 0 is the pixel, always colour 0. Clearing
        // each time stops the table from growing, which would otherwise widen the codes beyond 3
        // bits. The cost is 6 bits per pixel, fine for tiny pictures.
        for (int i = 0; i < w * h; ++i) {
            code(4);
            code(0);
        }
        code(5);
        // The end code rarely finishes on a byte boundary; the remaining bits go out in a last
        // byte padded with zeros.
        if (bits > 0) data.push_back(static_cast<char>(acc & 0xFF));
        // GIF image data is split into blocks led by a length byte, so a block holds at most 255
        // bytes: 600 bytes become 255, 255 and 90. The zero byte after the loop ends the list.
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            g.push_back(static_cast<char>(n));
            g += data.substr(i, n);
        }
        g.push_back('\x00');
    }
    g.push_back('\x3B');
    return sdl_test_files::Save(file, g);
}

inline bool WriteWav(const std::string& file, double seconds) {
    const int rate = 22050;
    const int samples = static_cast<int>(seconds * rate);
    std::string pcm;
    // A step of 0.1 radians at 22050 samples per second is a tone of about 351 Hz, and a peak of
    // 1000 out of 32767 keeps it quiet. Masking turns negative samples into their 16-bit two's
    // complement form.
    for (int i = 0; i < samples; ++i)
        sdl_test_files::Put16(pcm, static_cast<int>(1000 * std::sin(i * 0.1)) & 0xFFFF);
    std::string w = "RIFF";
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus the samples. Two seconds are 44100 samples, or 88200 bytes,
    // giving 88236.
    sdl_test_files::Put32(w, static_cast<std::uint32_t>(36 + pcm.size()));
    w += "WAVEfmt ";
    sdl_test_files::Put32(w, 16);
    sdl_test_files::Put16(w, 1);
    sdl_test_files::Put16(w, 1);
    sdl_test_files::Put32(w, rate);
    // Bytes per second, then bytes per sample frame, then bits per sample. With one 16-bit channel
    // these are rate * 2, 2 and 16, and they have to be changed together.
    sdl_test_files::Put32(w, rate * 2);
    sdl_test_files::Put16(w, 2);
    sdl_test_files::Put16(w, 16);
    w += "data";
    sdl_test_files::Put32(w, static_cast<std::uint32_t>(pcm.size()));
    w += pcm;
    return sdl_test_files::Save(file, w);
}

inline bool WriteJunk(const std::string& file) {
    return sdl_test_files::Save(file, std::string(300, '\x5A') + "not a media file");
}

// Runs as a chain of stages that each start only while ok holds, and then falls through to one
// shared cleanup. Objects are therefore allocated up front and checked together, and the free
// functions at the end cope with those that are still null.
inline bool WriteVideo(const std::string& file, int w, int h, const std::vector<std::uint32_t>& frames,
                       int fps) {
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", file.c_str()) < 0 || !fmt) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = nullptr;
    bool ok = c && st && frame && pkt;
    if (ok) {
        c->width = w;
        c->height = h;
        // One tick per frame, which lets the frame's index serve directly as its timestamp further
        // down.
        c->time_base = AVRational{1, fps};
        c->framerate = AVRational{fps, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = fps;
        c->bit_rate = 400000;
        // MP4 keeps the codec's setup data in the file header and not in the packets. The flag has
        // to be set before the codec is opened.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
    }
    if (ok) {
        st->time_base = c->time_base;
        ok = avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(fmt, nullptr) >= 0;
    }
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = w;
        frame->height = h;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        sws = sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                             nullptr);
        ok = ok && sws;
    }
    // One frame in does not mean one packet out, so this takes whatever the encoder has ready.
    // Timestamps are converted because writing the header may have replaced the stream's time
    // base. The write call takes over the packet's data, leaving pkt empty for reuse.
    auto drain = [&] {
        while (avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; ok && i < frames.size(); ++i) {
        for (std::size_t p = 0; p < rgba.size(); p += 4) {
            rgba[p] = static_cast<std::uint8_t>(frames[i] >> 16);
            rgba[p + 1] = static_cast<std::uint8_t>(frames[i] >> 8);
            rgba[p + 2] = static_cast<std::uint8_t>(frames[i]);
            rgba[p + 3] = 255;
        }
        // The encoder may still hold a reference to the previous picture; this gives the frame a
        // buffer of its own before it is overwritten.
        av_frame_make_writable(frame);
        const std::uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {w * 4, 0, 0, 0};
        sws_scale(sws, src, stride, 0, h, frame->data, frame->linesize);
        frame->pts = static_cast<std::int64_t>(i);
        ok = avcodec_send_frame(c, frame) >= 0;
        drain();
    }
    if (ok) {
        // Sending a null frame tells the encoder that the input has ended, so it releases the
        // packets it held back. They must be drained before the trailer is written.
        avcodec_send_frame(c, nullptr);
        drain();
        ok = av_write_trailer(fmt) >= 0;
    }
    // Closed before the context is freed, since the context holds the only pointer to the open
    // file.
    if (fmt && fmt->pb) avio_closep(&fmt->pb);
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    avformat_free_context(fmt);
    return ok;
}
