#pragma once
// The libcurl engine under HTTPRequest: one thread drives a curl multi handle (any number of
// transfers at once, no queue), and a small pool of worker threads runs the completions, so a
// slow callback never holds up other transfers. Lives until the process ends.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HTTPRequest;

class HttpTransport {
  public:
    static HttpTransport& Ins();

    struct Job {
        std::shared_ptr<HTTPRequest> owner;
        std::vector<std::string> headers;  // "Name: value", in sending order
        std::string body;                  // sent when the method is POST
    };
    // Hands the transfer to the multi thread. Any thread.
    void Submit(Job job);
    // Runs `fn` on a completion worker. Any thread.
    void RunOnWorker(std::function<void()> fn);
    // Waits until no transfer is in flight and no completion is queued or running; false when
    // `timeout` passed first. For tests, which reset the process-wide objects completions post
    // to between two runs. Any thread but a completion worker.
    bool WaitIdleForTests(std::chrono::milliseconds timeout);

    // A body larger than this fails the request rather than exhausting memory.
    static constexpr std::size_t kMaxBodyBytes = 32u << 20;

    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

  private:
    HttpTransport();
    void MultiLoop();
    void WorkerLoop();

    struct Impl;
    Impl* impl_;  // never freed: threads run until the process ends
};
