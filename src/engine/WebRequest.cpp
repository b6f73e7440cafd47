/*
 * Answers GET requests for web and local file URLs by way of two queues kept in one shared state
 * object. Get puts web jobs on the first queue, where worker threads take them and fetch them with
 * libcurl; file URLs and unsupported schemes are answered on the calling thread. Both routes end
 * in Complete, which puts the result and its callback on the second queue. Poll empties that queue
 * and runs the callbacks on its own caller's thread, so callbacks do not run on a worker.
 */
#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"

namespace {

constexpr int kDefaultTimeoutMs = 10000;
constexpr int kWorkers = 2;

struct Job {
    std::string url;
    int timeoutMs = kDefaultTimeoutMs;
    WebRequest::Done done;
    std::int64_t frame = 0;  // frame in which the request was started
};

struct Finished {
    WebResult result;
    WebRequest::Done done;
    std::int64_t frame = 0;
};

struct State {
    std::mutex lock;  // guards jobs, finished and workersStarted
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Finished> finished;
    bool workersStarted = false;
    // Atomic because Pending reads it without the lock. It goes up in Get and down in Poll, so it
    // also counts answers that have arrived but are not yet delivered.
    std::atomic<int> pending{0};
};

State& S() {
    static State* s = new State();  // never destroyed: the workers run until the process ends
    return *s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "file:///abs/path" (or "file://localhost/abs/path") -> "/abs/path", percent escapes decoded.
bool FilePathOf(const std::string& url, std::string& path, std::string& error) {
    std::string rest = url.substr(7);
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    if (rest.empty() || rest.front() != '/') {
        error = "not an absolute file URL: " + url;
        return false;
    }
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits after the percent sign; otherwise the sign is kept as an
        // ordinary character. "%20" gives 2 * 16 + 0 = 32, a space, while a trailing "%2" stays as
        // written.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            char c = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // A zero byte would end the path early in system calls that take C strings, so the
            // whole URL is refused.
            if (c == '\0') {
                error = "bad file URL: " + url;
                return false;
            }
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return true;
}

WebResult ReadFileUrl(const std::string& url) {
    WebResult r;
    std::string path;
    if (!FilePathOf(url, path, r.error)) return r;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        r.error = "file not found: " + path;
        return r;
    }
    auto body = engine_file::Read(path);
    if (!body) {
        r.error = "cannot read file: " + path;
        return r;
    }
    r.ok = true;
    r.status = 200;
    r.body = std::move(*body);
    return r;
}

// libcurl calls this once per received chunk, so the body grows by appending. Returning any count
// other than size * n would make libcurl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

WebResult Fetch(const std::string& url, int timeoutMs) {
    WebResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot start an HTTP request";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 302 answer ends below as not ok with the error "HTTP status
    // 302".
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would not work reliably on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
        // Only 200 to 299 counts as success. Other statuses keep the body the server sent, whereas
        // a failed transfer discards whatever part had arrived.
        r.ok = r.status >= 200 && r.status < 300;
        if (!r.ok) r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        r.body.clear();
    }
    curl_easy_cleanup(curl);
    return r;
}

// Takes the lock itself, and the mutex is not recursive, so callers must not hold it.
void Complete(Job& job, WebResult result) {
    State& s = S();
    std::scoped_lock lock(s.lock);
    s.finished.push_back({std::move(result), std::move(job.done), job.frame});
}

void WorkerLoop() {
    State& s = S();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(s.lock);
            // The predicate covers spurious wakeups and jobs queued before this worker began to
            // wait.
            s.wake.wait(lock, [&] { return !s.jobs.empty(); });
            job = std::move(s.jobs.front());
            s.jobs.pop_front();
        }
        // Runs outside the lock, so a slow transfer blocks neither the other worker nor Get and
        // Poll.
        Complete(job, Fetch(job.url, job.timeoutMs));
    }
}

}  // namespace

void WebRequest::Get(const std::string& url, Done done, int timeoutMs) {
    State& s = S();
    Job job{url, timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs, std::move(done), Time::frameCount()};
    // Counted before any route can complete the job, so Poll cannot lower the count first.
    s.pending++;
    if (url.rfind("file://", 0) == 0) {
        // Local files are small and near: read now, deliver in a later frame like any answer.
        Complete(job, ReadFileUrl(url));
        return;
    }
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        WebResult r;
        r.error = "unsupported URL: " + url;
        Complete(job, std::move(r));
        return;
    }
    static std::once_flag curlInit;
    // Global libcurl setup runs once, before the first worker exists; file URLs never get this
    // far.
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::scoped_lock lock(s.lock);
    if (!s.workersStarted) {
        s.workersStarted = true;
        // New workers block on the lock held here until the job below is queued.
        for (int i = 0; i < kWorkers; ++i) std::thread(WorkerLoop).detach();
    }
    s.jobs.push_back(std::move(job));
    s.wake.notify_one();
}

void WebRequest::Poll() {
    State& s = S();
    std::int64_t frame = Time::frameCount();
    std::vector<Finished> ready;
    {
        std::scoped_lock lock(s.lock);
        // Answers to requests made in this frame wait for the next one.
        auto split = std::stable_partition(s.finished.begin(), s.finished.end(),
                                           [&](const Finished& f) { return f.frame < frame; });
        // Ready answers are moved out in arrival order so the callbacks run without the lock. A
        // callback may therefore call Get, and an immediate answer to that call carries the
        // current frame and waits for a later Poll.
        ready.assign(std::make_move_iterator(s.finished.begin()), std::make_move_iterator(split));
        s.finished.erase(s.finished.begin(), split);
    }
    for (Finished& f : ready) {
        // Lowered before the callback, so Pending called inside it no longer counts this request.
        // Requests without a callback are counted down too.
        s.pending--;
        if (!f.done) continue;
        // A standard exception from one callback is logged here so that the remaining answers are
        // still delivered.
        try {
            f.done(f.result);
        } catch (const std::exception& e) {
            DebugLog::LogError(std::string("WebRequest: completion threw: ") + e.what());
        }
    }
}

int WebRequest::Pending() {
    return S().pending.load();
}
