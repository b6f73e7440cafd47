#pragma once
// The engine's web-request facility for pictures, sounds and local files: file:/// and
// http(s) loads that run off the main thread and are polled each frame on the main thread
// (the completion runs inside Engine::RunFrame). Pictures are kept as their encoded bytes; the
// window backend decodes them when drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct WebResult {
    bool ok = false;
    long status = 0;    // HTTP status, 200 for a file that was read
    std::string error;  // empty when ok
    std::string body;   // bytes of the answer
};

class WebRequest {
  public:
    using Done = std::function<void(const WebResult&)>;
    // Starts a GET of `url` (file:///abs/path, http://, https://); `done` runs on the main
    // thread in a later frame, exactly once. Timeout in ms (0 = 10 s).
    static void Get(const std::string& url, Done done, int timeoutMs = 0);
    // Runs completions that have arrived (called by the engine each frame).
    static void Poll();
    // Requests started and not yet delivered.
    static int Pending();
};
