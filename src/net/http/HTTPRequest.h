#pragma once
// One asynchronous request to the player service: created, started once and forgotten.
// Start runs on the caller's thread; the completion runs on an HTTP worker thread and is
// invoked exactly once, whatever the outcome (status, transport failure, time-out).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/http/HTTPResponse.h"

class HttpTransport;

class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
  public:
    // Status reported for a transport failure.
    static constexpr std::int32_t ERR_EXCEPTION = -1;
    static constexpr const char* kDefaultContentType = "application/json; charset=utf-8";

    using Callback = std::function<void(const HTTPResponse&)>;

    std::string url;
    std::int32_t timeout = 5000;  // milliseconds
    Callback callback;            // cleared once a failure has been reported
    void* request = nullptr;      // the libcurl handle while the request is in flight
    std::string method;           // upper-cased at construction
    std::string contentType = kDefaultContentType;
    std::string postBuilder;  // the POST body being assembled
    std::vector<std::string> extraHeaders;  // "Name: value", sent after the signing headers

    HTTPRequest(std::string url, std::string method, std::int32_t timeout, Callback callback);
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    // Appends `text` to the body ("&" between parts) and returns the whole body.
    const std::string& SetPostData(const std::string& text);
    // Sends the request. With `isAdd` the three signing headers go first, in this order.
    // The object must be owned by a std::shared_ptr (it stays alive until it has reported).
    void Start(bool isAdd, const std::string& signature, const std::string& ts, const std::string& token);

    // Called by the transport on a worker thread.
    void ReportSuccess(std::int32_t status, std::vector<std::uint8_t> bytes);
    void ReportFailure(std::int32_t status, const std::string& message);
};
