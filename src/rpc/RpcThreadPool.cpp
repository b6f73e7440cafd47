#include "rpc/RpcThreadPool.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <exception>
#include <thread>

#include "engine/DebugLog.h"

asio::thread_pool& RpcThreadPool::Pool() {
    // Never destroyed: a late completion must not meet a joined pool at exit.
    static auto* pool =
        new asio::thread_pool(std::max(4u, std::min(8u, std::thread::hardware_concurrency())));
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
