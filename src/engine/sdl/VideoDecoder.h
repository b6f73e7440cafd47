#pragma once
// Decodes a video clip's picture track with FFmpeg on its own thread into RGBA frames, a few
// frames ahead of the main thread, looping if asked. The audio track is ignored. The main thread
// only takes frames that are due (never waits), so a slow or broken file cannot stall a frame.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VideoDecoder {
  public:
    struct Frame {
        double time = 0;  // seconds on the clip's continuous timeline (loops keep counting)
        int w = 0;
        int h = 0;
        std::vector<std::uint8_t> rgba;  // w * h * 4 bytes, rows top-down
    };

    // Starts decoding at once; failures are reported through failed()/error().
    VideoDecoder(std::string file, bool loop);
    // Stops the thread and waits for it (at most one frame's decoding).
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Moves the newest frame with time <= `clock` into `out` (dropping older ones); the first
    // frame is always due. False when none is due yet.
    bool TakeDue(double clock, Frame& out);
    bool failed() const { return failed_.load(); }
    // Set once failed() is true.
    std::string error() const;
    // The clip ended (no loop) and every frame was taken.
    bool finished() const;

    // Longest side of the frames handed over; bigger clips are scaled down while decoding.
    static constexpr int kMaxSide = 1024;

  private:
    void Run();
    bool Push(Frame&& f);  // false when asked to stop

    const std::string file_;
    const bool loop_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    mutable std::mutex mu_;  // guards queue_, error_, ended_, tookFirst_
    std::condition_variable cv_;
    std::deque<Frame> queue_;
    std::string error_;
    bool ended_ = false;
    bool tookFirst_ = false;
    std::thread thread_;  // last: starts after every member above exists
};
