#include "engine/sdl/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
constexpr std::size_t kQueueDepth = 3;

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Owns the FFmpeg objects of one decoding run.
struct AvState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    ~AvState() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};
}  // namespace

VideoDecoder::VideoDecoder(std::string file, bool loop)
    : file_(std::move(file)), loop_(loop), thread_([this] { Run(); }) {}

VideoDecoder::~VideoDecoder() {
    {
        // Under the lock: a Push that has just found the queue full and not yet started waiting
        // would otherwise miss both the flag and the wake-up, and the join would never return.
        std::scoped_lock lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string VideoDecoder::error() const {
    std::scoped_lock lock(mu_);
    return error_;
}

bool VideoDecoder::finished() const {
    std::scoped_lock lock(mu_);
    return ended_ && queue_.empty();
}

bool VideoDecoder::TakeDue(double clock, Frame& out) {
    std::unique_lock lock(mu_);
    bool took = false;
    while (!queue_.empty() && (!tookFirst_ || queue_.front().time <= clock)) {
        out = std::move(queue_.front());
        queue_.pop_front();
        tookFirst_ = true;
        took = true;
    }
    lock.unlock();
    if (took) cv_.notify_all();
    return took;
}

bool VideoDecoder::Push(Frame&& f) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return stop_.load() || queue_.size() < kQueueDepth; });
    if (stop_) return false;
    queue_.push_back(std::move(f));
    return true;
}

void VideoDecoder::Run() {
    auto fail = [&](const std::string& why) {
        std::scoped_lock lock(mu_);
        error_ = why;
        ended_ = true;
        failed_ = true;
    };
    AvState av;
    int rc = avformat_open_input(&av.format, file_.c_str(), nullptr, nullptr);
    if (rc < 0) return fail("cannot open: " + AvError(rc));
    if ((rc = avformat_find_stream_info(av.format, nullptr)) < 0)
        return fail("no stream info: " + AvError(rc));
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return fail("no video track");
    AVStream* st = av.format->streams[stream];
    av.codec = avcodec_alloc_context3(codec);
    if (!av.codec || avcodec_parameters_to_context(av.codec, st->codecpar) < 0)
        return fail("bad codec parameters");
    if ((rc = avcodec_open2(av.codec, codec, nullptr)) < 0)
        return fail("cannot open decoder: " + AvError(rc));
    av.packet = av_packet_alloc();
    av.frame = av_frame_alloc();
    if (!av.packet || !av.frame) return fail("out of memory");

    const double timeBase = av_q2d(st->time_base);
    const double startTime =
        st->start_time == AV_NOPTS_VALUE ? 0 : static_cast<double>(st->start_time) * timeBase;
    double frameStep = 1.0 / 25;
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        frameStep = 1.0 / av_q2d(st->avg_frame_rate);
    double loopBase = 0;     // timeline offset of the current pass
    double lastTime = -1;    // last frame time handed over in this pass (relative to the pass)
    int framesThisPass = 0;  // a pass without frames ends the clip instead of looping forever
    int outW = 0, outH = 0;
    std::vector<std::uint8_t> scratch;  // the scaler's padded output, reused frame to frame

    auto emit = [&]() -> bool {
        const int w = av.frame->width, h = av.frame->height;
        if (w <= 0 || h <= 0) return true;
        if (!av.sws) {
            const double shrink = std::min(1.0, static_cast<double>(kMaxSide) / std::max(w, h));
            outW = std::max(1, static_cast<int>(w * shrink));
            outH = std::max(1, static_cast<int>(h * shrink));
        }
        av.sws = sws_getCachedContext(av.sws, w, h, static_cast<AVPixelFormat>(av.frame->format), outW, outH,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!av.sws) return true;  // an odd frame format: skip it, keep the clip going
        // swscale's vector code may write past the end of a row and of the picture when the
        // row length is not a multiple of its vector width, so it scales into a padded, aligned
        // scratch picture and the rows are copied out tight.
        const std::size_t row = static_cast<std::size_t>(outW) * 4;
        const std::size_t stride = (row + 63) & ~std::size_t{63};
        scratch.resize(stride * (static_cast<std::size_t>(outH) + 1) + 64);
        std::uint8_t* base = scratch.data();
        base += (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64;
        std::uint8_t* dst[4] = {base, nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
        sws_scale(av.sws, av.frame->data, av.frame->linesize, 0, h, dst, dstStride);
        Frame f;
        f.w = outW;
        f.h = outH;
        f.rgba.resize(row * static_cast<std::size_t>(outH));
        for (int y = 0; y < outH; ++y)
            std::memcpy(f.rgba.data() + row * static_cast<std::size_t>(y), base + stride * static_cast<std::size_t>(y), row);
        double t = lastTime + frameStep;
        if (av.frame->best_effort_timestamp != AV_NOPTS_VALUE)
            t = static_cast<double>(av.frame->best_effort_timestamp) * timeBase - startTime;
        if (t < 0 || !std::isfinite(t)) t = std::max(0.0, lastTime + frameStep);
        lastTime = t;
        f.time = loopBase + t;
        ++framesThisPass;
        return Push(std::move(f));
    };
    auto drain = [&]() -> bool {
        while (!stop_) {
            const int r = avcodec_receive_frame(av.codec, av.frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return true;  // a damaged frame: carry on with the next packet
            const bool go = emit();
            av_frame_unref(av.frame);
            if (!go) return false;
        }
        return false;
    };

    while (!stop_) {
        rc = av_read_frame(av.format, av.packet);
        if (rc >= 0) {
            bool go = true;
            if (av.packet->stream_index == stream) {
                // A full decoder refuses the packet until its frames are taken out.
                if (avcodec_send_packet(av.codec, av.packet) == AVERROR(EAGAIN)) {
                    go = drain();
                    if (go) avcodec_send_packet(av.codec, av.packet);
                }
            }
            av_packet_unref(av.packet);
            if (!go || !drain()) return;
            continue;
        }
        // End of file (or a read error, treated the same): flush the decoder's last frames.
        avcodec_send_packet(av.codec, nullptr);
        if (!drain()) return;
        if (!loop_ || framesThisPass == 0) {
            if (framesThisPass == 0 && loopBase == 0) return fail("no picture frames");
            std::scoped_lock lock(mu_);
            ended_ = true;
            return;
        }
        loopBase += lastTime + frameStep;
        lastTime = -1;
        framesThisPass = 0;
        avcodec_flush_buffers(av.codec);
        if ((rc = av_seek_frame(av.format, stream, st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time,
                                AVSEEK_FLAG_BACKWARD)) < 0)
            return fail("cannot rewind: " + AvError(rc));
    }
}
