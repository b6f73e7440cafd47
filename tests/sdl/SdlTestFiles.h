#pragma once
// Small media files written at test time: PNG pictures, animated GIFs, WAV sounds and a short
// MPEG-4 clip encoded with FFmpeg's libraries, in a temporary folder removed afterwards.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
