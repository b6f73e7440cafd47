#pragma once
// The outcome of one player-service request, handed to the request's completion on an HTTP
// worker thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HTTPResponse {
  public:
    // The HTTP status, or -1 (HTTPRequest::ERR_EXCEPTION) when the request failed before a
    // status was known.
    std::int32_t statusCode = 0;
    // The whole body; absent on every failure.
    std::optional<std::vector<std::uint8_t>> responseBytes;
    // The failure message; empty for a status other than 200.
    std::string error;

    // The body as UTF-8 text (invalid sequences become U+FFFD), or nothing when there is no body.
    std::optional<std::string> GetResponseText() const;
};
