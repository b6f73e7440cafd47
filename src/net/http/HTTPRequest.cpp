/*
 * Collects one request's body and headers, packs them into a job for HttpTransport, and later
 * turns the transport's result into an HTTPResponse for the callback. Start copies the body and
 * headers, so SetPostData and extraHeaders must be finished before it.
 */
#include "net/http/HTTPRequest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/DebugLog.h"
#include "net/http/HttpTransport.h"

HTTPRequest::HTTPRequest(std::string url_, std::string method_, std::int32_t timeout_, Callback callback_)
    : url(std::move(url_)), timeout(timeout_), callback(std::move(callback_)), method(std::move(method_)) {
    // The transport compares with "GET" and "POST", so "Get" has to become "GET". The unsigned
    // char parameter keeps negative values away from toupper, where they are undefined.
    std::transform(method.begin(), method.end(), method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

const std::string& HTTPRequest::SetPostData(const std::string& text) {
    // "a=1" and then "b=2" give "a=1&b=2"; a single JSON part stays unchanged.
    if (!postBuilder.empty()) postBuilder += '&';
    postBuilder += text;
    return postBuilder;
}

void HTTPRequest::Start(bool isAdd, const std::string& signature, const std::string& ts,
                        const std::string& token) {
    HttpTransport::Job job;
    // This reference keeps the request alive until its report; shared_from_this throws if no
    // shared_ptr owns the object.
    job.owner = shared_from_this();
    if (isAdd) {
        job.headers.push_back("signature: " + signature);
        job.headers.push_back("ts: " + ts);
        job.headers.push_back("token: " + token);
        for (const auto& h : extraHeaders) job.headers.push_back(h);
    }
    if (!contentType.empty()) job.headers.push_back("Content-Type: " + contentType);
    if (method == "POST") job.body = postBuilder;
    HttpTransport::Ins().Submit(std::move(job));
}

void HTTPRequest::ReportFailure(std::int32_t status, const std::string& message) {
    DebugLog::Log(fmt::format("Handle Http Callback, code:{0} content{1}", status, message));
    // responseBytes stays absent, so GetResponseText returns nothing.
    HTTPResponse response;
    response.statusCode = status;
    response.error = message;
    // Taken out first, so that the completion can never run twice.
    Callback cb = std::move(callback);
    callback = nullptr;
    if (cb) cb(response);
}

void HTTPRequest::ReportSuccess(std::int32_t status, std::vector<std::uint8_t> bytes) {
    HTTPResponse response;
    response.statusCode = status;
    response.responseBytes = std::move(bytes);
    Callback cb = std::move(callback);
    callback = nullptr;
    if (cb) cb(response);
}
