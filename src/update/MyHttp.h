#pragma once
// Resumable download of one bundle file on a background thread. The partial file is
// <folder><name>.bmp; its length is the resume point. The final file <folder><name> appears
// only once the whole file is there and, when the manifest's MD5 and size are given, matches
// them. Both callbacks run on the download thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class MyHttp {
  public:
    // Percent of the current file.
    static inline std::atomic<float> progress{0.0f};
    // Set by Close to stop the transfer loop; cleared by the next Download.
    static inline std::atomic<bool> isStop{false};

    using Progress = std::function<void(const std::string& name, float progress, std::int64_t written,
                                        std::int64_t total)>;
    // Starts the download on a new thread. `expectedMd5` (manifest form) and `expectedSize`
    // (-1: unknown) guard the rename into place.
    static void Download(const std::string& url, const std::string& folder, const std::string& name,
                         std::function<void()> endCallback, Progress progressCallback,
                         const std::string& expectedMd5 = "", std::int64_t expectedSize = -1);
    static void Close() { isStop = true; }
    // Download threads still running (tests wait on it).
    static int Running() { return running_.load(); }

    // The transfer itself, on the calling thread. True when the final file is in place.
    static bool DownloadNow(const std::string& url, const std::string& folder, const std::string& name,
                            const Progress& progressCallback, const std::string& expectedMd5,
                            std::int64_t expectedSize);

  private:
    static inline std::atomic<int> running_{0};
};
