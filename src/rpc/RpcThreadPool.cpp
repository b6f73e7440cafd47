/*
 * Runs posted work on one process-wide asio pool, stopping standard exceptions before they reach
 * its threads.
 */
#include "rpc/RpcThreadPool.h"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <exception>
#include <thread>

#include "engine/DebugLog.h"

unsigned RpcThreadPool::Threads() {
    // Clamped to 4..8: 2 cores give 4, 6 give 6, 16 give 8; an unknown count is reported as 0 and
    // gives 4.
    return std::max(4u, std::min(8u, std::thread::hardware_concurrency()));
}

asio::thread_pool& RpcThreadPool::Pool() {
    // Never destroyed: a late completion must not meet a joined pool at exit.
    static auto* pool = new asio::thread_pool(Threads());
    return *pool;
}

void RpcThreadPool::Post(std::function<void()> work) {
    asio::post(Pool(), [work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            DebugLog::LogError(std::string("RpcThreadPool: ") + e.what());
        }
    });
}
