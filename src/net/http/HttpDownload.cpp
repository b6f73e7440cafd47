/*
 * Performs blocking libcurl transfers on the calling thread, with a fresh handle for each call.
 * NewEasy applies the options common to both; ContentLength then asks for headers only, while
 * GetFrom streams the body through OnData into the caller's sink. Nothing is buffered here, so the
 * sink decides what to keep and when to stop.
 */
#include "net/http/HttpDownload.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

Easy NewEasy(const std::string& url) {
    // The transport's global initialisation is shared; calling it again is counted.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    // The handle may be null, and both callers check for that before setting options.
    Easy e(curl_easy_init());
    if (!e) return e;
    curl_easy_setopt(e.get(), CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which does not suit a program with several
    // threads.
    curl_easy_setopt(e.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    return e;
}

// What OnData needs during one transfer. Both pointers are borrowed and must outlive
// curl_easy_perform; stopped records that the sink ended it.
struct SinkState {
    const HttpDownload::Sink* sink;
    CURL* easy;
    bool stopped = false;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* s = static_cast<SinkState*>(user);
    const std::size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &status);
    // Claiming the bytes as handled lets the transfer end normally, so GetFrom can report the
    // status instead of a write error.
    if (status != 200 && status != 206) return n;  // an error page is not the file
    if (!(*s->sink)(data, n, status)) {
        s->stopped = true;
        // Taking fewer bytes than offered makes curl abort with a write error; the flag lets
        // GetFrom report "stopped" instead.
        return 0;
    }
    return n;
}

}  // namespace

std::int64_t HttpDownload::ContentLength(const std::string& url, int timeoutMs) {
    Easy e = NewEasy(url);
    if (!e) return -1;
    curl_easy_setopt(e.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(e.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    if (curl_easy_perform(e.get()) != CURLE_OK) return -1;
    long status = 0;
    curl_easy_getinfo(e.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return -1;
    curl_off_t length = -1;
    if (curl_easy_getinfo(e.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    // libcurl gives -1 for an unknown length, while 0 is a valid answer for an empty file.
    return length < 0 ? -1 : static_cast<std::int64_t>(length);
}

bool HttpDownload::GetFrom(const std::string& url, std::int64_t from, const Sink& sink, std::string* error,
                           int lowSpeedSeconds) {
    Easy e = NewEasy(url);
    if (!e) {
        if (error) *error = "curl_easy_init failed";
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SinkState state{&sink, e.get()};
    curl_easy_setopt(e.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e.get(), CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(e.get(), CURLOPT_WRITEDATA, &state);
    // There is no limit on the total time, since a large file may take long. The transfer fails
    // only when its speed stays below 1 byte per second for lowSpeedSeconds.
    curl_easy_setopt(e.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedSeconds));
    // A plain range header: a server that ignores it answers 200 with the whole body, and the
    // sink, told the status, starts over instead of appending.
    const std::string range = std::to_string(from) + "-";
    // curl adds the unit itself: from = 1000 gives "1000-" and is sent as "Range: bytes=1000-".
    if (from > 0) curl_easy_setopt(e.get(), CURLOPT_RANGE, range.c_str());
    const CURLcode rc = curl_easy_perform(e.get());
    long status = 0;
    curl_easy_getinfo(e.get(), CURLINFO_RESPONSE_CODE, &status);
    // Checked before the status, because a transfer that breaks off midway may already have a 200
    // or 206.
    if (rc != CURLE_OK) {
        if (error)
            *error = state.stopped ? "stopped" : (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        return false;
    }
    if (status != 200 && status != 206) {
        if (error) *error = "status " + std::to_string(status);
        return false;
    }
    return true;
}
