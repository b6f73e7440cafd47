/*
 * Fetches a file into a partial file, checks it there and renames it into place. Download runs
 * DownloadNow on a detached thread and calls the end callback only on success. An interrupted
 * transfer leaves the partial file for the next run to continue, while a file with the wrong
 * length or digest is removed so that the next run starts from nothing. The progress, stop flag
 * and thread count are static and shared by all downloads.
 */
#include "update/MyHttp.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/DebugLog.h"
#include "net/http/HttpDownload.h"
#include "update/FileUtils.h"

namespace fs = std::filesystem;

void MyHttp::Download(const std::string& url, const std::string& folder, const std::string& name,
                      std::function<void()> endCallback, Progress progressCallback,
                      const std::string& expectedMd5, std::int64_t expectedSize) {
    // Cleared here and not in DownloadNow, so a direct call to DownloadNow still sees an earlier
    // Close.
    isStop = false;
    // Counted before the thread exists, so Running cannot report zero between this call and the
    // thread's start.
    ++running_;
    // The strings are captured by copy because the caller's references may be gone by the time the
    // detached thread reads them.
    std::thread([=, end = std::move(endCallback), report = std::move(progressCallback)] {
        const bool done = DownloadNow(url, folder, name, report, expectedMd5, expectedSize);
        if (done && end) end();
        // Lowered after the end callback, so once Running reaches zero the callbacks have returned
        // too.
        --running_;
    }).detach();
}

bool MyHttp::DownloadNow(const std::string& url, const std::string& folder, const std::string& name,
                         const Progress& progressCallback, const std::string& expectedMd5,
                         std::int64_t expectedSize) {
    if (!FileUtils::IsSafeName(name)) {
        DebugLog::LogError("DownLoad refused file name " + name);
        return false;
    }
    const std::string partial = folder + name + ".bmp";
    const std::string final = folder + name;
    std::error_code ec;
    // The name may contain subfolders. An error is not examined here; it shows up when the file
    // cannot be opened.
    fs::create_directories(fs::path(partial).parent_path(), ec);

    // Opened for update (created when missing): what is there is the resume point.
    std::FILE* f = std::fopen(partial.c_str(), "r+b");
    // This mode empties an existing file, so it comes second, after the mode that keeps the
    // contents but cannot create.
    if (!f) f = std::fopen(partial.c_str(), "w+b");
    if (!f) {
        DebugLog::LogError("DownLoad cannot open " + partial);
        return false;
    }
    // Seeking to the end yields the resume length and also places the first write after the bytes
    // already there.
    std::fseek(f, 0, SEEK_END);
    std::int64_t length = std::ftell(f);

    std::int64_t total = HttpDownload::ContentLength(url);
    if (total < 0) total = expectedSize;  // no length from the server: trust the manifest
    bool failed = false;
    // A partial file that is already complete skips the transfer and goes straight to the checks;
    // with an unknown total the request is always made.
    if (total < 0 || length < total) {
        std::string error;
        const bool ok = HttpDownload::GetFrom(
            url, length,
            [&](const char* data, std::size_t n, long status) {
                if (status == 200 && length > 0) {
                    // The server ignored the range and sends the whole file: start over.
                    std::fclose(f);
                    f = std::fopen(partial.c_str(), "w+b");
                    if (!f) return false;
                    length = 0;
                }
                // Written in 1024-byte steps, each flushed, so a cut leaves a clean resume point.
                for (std::size_t off = 0; off < n; off += 1024) {
                    // Checked before each step, so Close takes effect within one step of the data
                    // at hand. A block of 2500 bytes is written as 1024, 1024 and 452.
                    if (isStop) return false;
                    const std::size_t step = std::min<std::size_t>(1024, n - off);
                    if (std::fwrite(data + off, 1, step, f) != step) return false;
                    std::fflush(f);
                    length += static_cast<std::int64_t>(step);
                    // 512 of 2048 bytes gives 25. With no known total the old percentage stays,
                    // and the callback receives the negative total.
                    if (total > 0) progress = 100.0f * static_cast<float>(length) / static_cast<float>(total);
                    if (progressCallback) progressCallback(name, progress, length, total);
                }
                return true;
            },
            &error);
        if (!ok) {
            DebugLog::Log("DownLoad " + name + " stopped: " + error);
            failed = true;
        }
    }
    if (f) std::fclose(f);
    if (failed || (total >= 0 && length < total)) return false;  // the next run resumes from here
    // A leftover of 1200 bytes against a total of 1000 skips the transfer and ends here; removing
    // it lets the next run start from zero.
    if (total >= 0 && length > total) {
        DebugLog::LogError("DownLoad " + name + " is longer than the server's file");
        fs::remove(partial, ec);
        return false;
    }

    // The total may have come from the server, so the manifest's size is compared separately: 1000
    // bytes can satisfy the server and still fail a manifest that says 900.
    if (expectedSize >= 0 && length != expectedSize) {
        DebugLog::LogError("DownLoad " + name + " size mismatch");
        fs::remove(partial, ec);
        return false;
    }
    if (!expectedMd5.empty()) {
        const auto md5 = FileUtils::FileMd5(partial);
        // The comparison is exact text, so the expected digest must use upper case and dashes as
        // FileMd5 does.
        if (!md5 || *md5 != expectedMd5) {
            // A corrupt file is never put in place; the next check fetches it again.
            DebugLog::LogError("DownLoad " + name + " MD5 mismatch");
            fs::remove(partial, ec);
            return false;
        }
    }
    DebugLog::Log(name + " DownLoad Fnish");
    progress = 100.0f;
    // The partial file lies in the same folder as the final one, and rename replaces an older file
    // of that name. If it fails, the partial file stays.
    fs::rename(partial, final, ec);
    if (ec) {
        DebugLog::LogError("DownLoad cannot rename " + partial + ": " + ec.message());
        return false;
    }
    return true;
}
