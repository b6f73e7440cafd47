#pragma once
// The automation requests of the control channel, answered on the main thread between frames.
// Each request is one JSON object; each answer is {"ok":true,...} or {"ok":false,"error":"..."}.
// Subsystems the channel cannot reach by itself (the player, analytics, an off-screen
// screenshot) answer through hooks the composition root sets; an unset hook answers an error.
// Main thread only, except the hook setters, which the composition root calls before Start.
// node, click and drag name their node by "name" (first match, depth first; with "index": K,
// the K-th visible node of that name, for list rows) or by "path".
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class ControlRequests {
  public:
    // A hook returns the JSON object text of its answer's fields ({"uid":...}), or sets `error`
    // and returns an empty text.
    using Provider = std::function<std::string(std::string& error)>;
    // Saves the next frame to `file` without a window; false with the reason in `error`.
    using ScreenshotFn = std::function<bool(const std::string& file, std::string& error)>;

    // The local player's fields, currentState by name and the item counts.
    static void SetPlayerProvider(Provider p);
    // The analytics events sent so far ({"events":[...]}).
    static void SetAnalyticsProvider(Provider p);
    // Off-screen renderer screenshot, used when the engine has no window.
    static void SetScreenshotHandler(ScreenshotFn fn);

    // Answers one request (any command but wait_view, which the channel runs as a sequence of
    // CheckView calls so that it never holds a frame). Main thread.
    static nlohmann::json Handle(const nlohmann::json& request);
    // Whether view `view` (a ViewDef name or number) is open as wanted; an error answer when the
    // view is unknown, else {"ok":true,"holds":bool}. Main thread.
    static nlohmann::json CheckView(const nlohmann::json& view, bool wantOpen);

    static nlohmann::json Error(const std::string& text);
};
