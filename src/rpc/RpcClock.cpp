/*
 * Returns the system time in milliseconds unless a replacement source is set.
 */
#include "rpc/RpcClock.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex gLock;  // guards gSource
std::function<std::int64_t()> gSource;
}  // namespace

std::int64_t CurrentTimeMillis() {
    {
        std::scoped_lock lock(gLock);
        // The source runs under gLock, so it must not call either function here.
        if (gSource) return gSource();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetCurrentTimeMillisSource(std::function<std::int64_t()> source) {
    std::scoped_lock lock(gLock);
    gSource = std::move(source);
}
