/*
 * Runs all requests on one libcurl multi handle, driven by a single thread, and reports the
 * results on two worker threads. Submit prepares a Transfer on the caller's thread and queues it;
 * MultiLoop performs it, frees its curl objects and queues a completion; WorkerLoop runs that
 * completion, which calls the request's ReportSuccess or ReportFailure. A count of outstanding
 * work spans the whole path, and an exit hook stops completions before the program ends.
 */
#include "net/http/HttpTransport.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <utility>

#include "engine/DebugLog.h"
#include "engine/ProcessExit.h"
#include "net/http/HTTPRequest.h"

namespace {

// One request on its way through curl, passed by raw pointer from Submit to MultiLoop, which
// deletes it. It must not move in between, because curl holds pointers to the body, the error
// buffer and the object itself.
struct Transfer {
    HttpTransport::Job job;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the buffer never grows past the limit.
    if (t->bytes.size() + n > HttpTransport::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;  // makes curl end the transfer with a write error
    }
    t->bytes.insert(t->bytes.end(), reinterpret_cast<std::uint8_t*>(data),
                    reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

}  // namespace

// State shared by the submitting threads, the multi thread and the workers. The two locks are
// never held together, so they need no locking order.
struct HttpTransport::Impl {
    CURLM* multi = nullptr;

    std::mutex submitLock;  // guards incoming
    std::vector<Transfer*> incoming;

    std::mutex workLock;  // guards work, exiting, running, outstanding
    std::condition_variable workReady;
    std::condition_variable idle;  // a completion finished
    std::deque<std::function<void()>> work;
    bool exiting = false;  // the program is returning from main: completions are dropped
    int running = 0;       // completions running now
    int outstanding = 0;   // transfers not yet handed to a worker, plus completions queued or running

    // One transfer or completion less.
    void Done(int n = 1) {
        {
            // Changed under the lock so that a waiter cannot test the old count and then miss the
            // notification.
            std::scoped_lock lock(workLock);
            outstanding -= n;
        }
        idle.notify_all();
    }
};

HttpTransport& HttpTransport::Ins() {
    // Created once, never destroyed: late completions must never meet a dead transport.
    static HttpTransport* instance = new HttpTransport();
    return *instance;
}

HttpTransport::HttpTransport() : impl_(new Impl) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
    // The multi handle must exist before this thread starts, as MultiLoop reads it at once.
    std::thread(&HttpTransport::MultiLoop, this).detach();
    constexpr int kWorkers = 2;
    // With two workers, completions can overlap and finish in a different order from their
    // transfers.
    for (int i = 0; i < kWorkers; ++i) std::thread(&HttpTransport::WorkerLoop, this).detach();
    // A completion still decoding an answer while static destruction runs would meet torn-down
    // library objects: before the program returns, the running ones finish (briefly waited
    // for) and the rest are dropped.
    ProcessExit::Register([impl = impl_] {
        // Declared before the lock so that it is destroyed after the unlock; destroying a
        // completion can run destructors of whatever its callback captured.
        std::deque<std::function<void()>> dropped;  // destroyed outside the lock
        std::unique_lock lock(impl->workLock);
        impl->exiting = true;
        dropped.swap(impl->work);
        impl->outstanding -= static_cast<int>(dropped.size());
        // Waiting releases workLock, which the workers need to lower the running count.
        impl->idle.wait_for(lock, std::chrono::seconds(2), [impl] { return impl->running == 0; });
    });
}

void HttpTransport::RunOnWorker(std::function<void()> fn) {
    {
        std::scoped_lock lock(impl_->workLock);
        impl_->work.push_back(std::move(fn));
        ++impl_->outstanding;
    }
    impl_->workReady.notify_one();
}

bool HttpTransport::WaitIdleForTests(std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->workLock);
    return impl_->idle.wait_for(lock, timeout, [this] { return impl_->outstanding == 0; });
}

void HttpTransport::WorkerLoop() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(impl_->workLock);
            impl_->workReady.wait(lock, [this] { return !impl_->work.empty(); });
            fn = std::move(impl_->work.front());
            impl_->work.pop_front();
            // Catches completions queued after the exit hook emptied the queue: they are discarded
            // without running.
            if (impl_->exiting) {
                --impl_->outstanding;
                continue;
            }
            ++impl_->running;
        }
        try {
            fn();
        } catch (const std::exception& e) {
            // A caller's completion must not take the worker (and every later request) down.
            DebugLog::LogError(std::string("HTTP completion failed: ") + e.what());
        }
        fn = nullptr;  // what the completion held goes before it counts as done
        {
            std::scoped_lock lock(impl_->workLock);
            --impl_->running;
            --impl_->outstanding;
        }
        impl_->idle.notify_all();
    }
}

void HttpTransport::Submit(Job job) {
    {
        std::scoped_lock lock(impl_->workLock);
        // Counted first, so the total cannot touch zero midway. One request goes to 1 here, 2 when
        // its completion is queued, 1 after Done and 0 when the worker finishes.
        ++impl_->outstanding;  // until its completion is queued
    }
    auto* t = new Transfer;
    t->job = std::move(job);
    HTTPRequest& req = *t->job.owner;
    t->easy = curl_easy_init();
    if (!t->easy) {
        auto owner = t->job.owner;
        delete t;
        // Even this early failure goes through a worker, so the callback never runs inside the
        // caller's Submit.
        RunOnWorker([owner] { owner->ReportFailure(HTTPRequest::ERR_EXCEPTION, "curl_easy_init failed"); });
        impl_->Done();
        return;
    }
    CURL* e = t->easy;
    req.request = e;
    curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
    // Lets MultiLoop get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(req.timeout));
    // The service is plain HTTP(S): no other scheme, no redirect followed, the platform's
    // certificate validation left on.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    if (req.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (req.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size keeps a body with zero bytes whole. curl does not copy POSTFIELDS, so
        // the string must stay untouched in the Transfer until the handle is cleaned up.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->job.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->job.body.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    }
    for (const std::string& h : t->job.headers) t->headerList = curl_slist_append(t->headerList, h.c_str());
    // Bodies go at once: no "Expect: 100-continue" round trip.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    {
        // From here on the Transfer belongs to the multi thread, which may delete it at any
        // moment; Submit must not touch it again.
        std::scoped_lock lock(impl_->submitLock);
        impl_->incoming.push_back(t);
    }
    // Cuts short the poll in MultiLoop; otherwise a new request could wait up to a second.
    curl_multi_wakeup(impl_->multi);
}

// Only this thread adds, drives and removes transfers, because a multi handle must not be used by
// several threads at once. The wakeup call is the exception libcurl allows.
void HttpTransport::MultiLoop() {
    CURLM* multi = impl_->multi;
    for (;;) {
        std::vector<Transfer*> batch;
        {
            std::scoped_lock lock(impl_->submitLock);
            // Swapping holds the lock only briefly, so submitters do not wait while handles are
            // added.
            batch.swap(impl_->incoming);
        }
        for (Transfer* t : batch) {
            if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                auto owner = t->job.owner;
                curl_slist_free_all(t->headerList);
                curl_easy_cleanup(t->easy);
                delete t;
                RunOnWorker([owner] {
                    owner->request = nullptr;
                    owner->ReportFailure(HTTPRequest::ERR_EXCEPTION, "curl_multi_add_handle failed");
                });
                // Comes after RunOnWorker so that the count stays above zero during the handover.
                impl_->Done();
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied now because msg is no longer valid once the handle has been removed.
            const CURLcode result = msg->data.result;
            Transfer* t = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            curl_multi_remove_handle(multi, easy);
            // The handle goes before the header list and the Transfer, since it still points into
            // both.
            curl_easy_cleanup(easy);
            curl_slist_free_all(t->headerList);

            // Owner, bytes and error text are taken out before the Transfer is deleted; the
            // completion runs later and needs them.
            auto owner = std::move(t->job.owner);
            std::vector<std::uint8_t> bytes = std::move(t->bytes);
            std::string error;
            // Tested first, because curl itself would report this case only as a write error.
            if (t->tooLarge) {
                error = "response body too large";
            } else if (result != CURLE_OK) {
                error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
            }
            delete t;
            const bool failed = !error.empty();
            // Decoding and callbacks are left to the workers, so a slow callback does not hold up
            // other transfers.
            RunOnWorker(
                [owner, failed, status, error = std::move(error), bytes = std::move(bytes)]() mutable {
                    owner->request = nullptr;
                    if (failed) {
                        owner->ReportFailure(HTTPRequest::ERR_EXCEPTION, error);
                    } else if (status != 200) {
                        // A 404 arrives as statusCode 404 with an empty message. Redirects and
                        // other 2xx answers also end here, as only 200 counts as success.
                        owner->ReportFailure(static_cast<std::int32_t>(status), "");
                    } else {
                        owner->ReportSuccess(200, std::move(bytes));
                    }
                });
            impl_->Done();
        }
        // Sleeps until a socket is ready, Submit wakes it or a second passes; curl shortens the
        // wait when one of its own timers is due sooner.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}
