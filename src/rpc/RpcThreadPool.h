#pragma once
// The framework's thread pool: call completions, client callbacks and the time-out sweep run
// here. Created on first use and kept for the whole process.
#include <functional>

namespace asio {
class thread_pool;
}

class RpcThreadPool {
  public:
    static asio::thread_pool& Pool();
    // How many threads Pool runs.
    static unsigned Threads();
    // Queues work; an error escaping it is logged, never passed on.
    static void Post(std::function<void()> work);
};
