#pragma once
// Blocking transfers for the resource-bundle downloader, which runs them on its own thread:
// a HEAD for the length and a GET from a byte offset. Same rules as every request of ours:
// http(s) only, no redirect followed, certificate validation on. Never on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class HttpDownload {
  public:
    // The length the server gives for `url` (HEAD), or -1 when it gives none or fails.
    static std::int64_t ContentLength(const std::string& url, int timeoutMs = 5000);

    // Receives the body from byte `from` on. `status` is the answer's HTTP status (206 for a
    // range, 200 when the server sends the whole body); return false to stop the transfer.
    using Sink = std::function<bool(const char* data, std::size_t n, long status)>;
    // GET with "Range: bytes=<from>-" (no range header when `from` is 0). True when the body
    // ended normally with status 200 or 206; false (with `error`) on any failure or stop.
    // `lowSpeedSeconds`: give up when nothing arrives for that long.
    static bool GetFrom(const std::string& url, std::int64_t from, const Sink& sink, std::string* error,
                        int lowSpeedSeconds = 30);
};
