/*
 * Counts whole milliseconds from a starting sample of the engine's time or the wall clock. Init
 * takes that sample; Update caches the distance from it, which FrameTime and the wall-clock deltas
 * read. Init must run again after UseEngineTime changes, because beginTime_ still holds a sample
 * of the other clock.
 */
#include "app/Clock.h"

#include <chrono>
#include <ctime>

#include "engine/Engine.h"

namespace {
// Ticks between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
}  // namespace

Clock::Clock() : source_{[] { return Time::time(); }, [] { return Time::deltaTime(); }} {}

std::int64_t Clock::LocalNowTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const std::int64_t utcTicks = duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
    // tm_gmtoff counts seconds east of UTC, so UTC+2 adds 7200 * 10000000 ticks.
    return utcTicks + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL + kUnixEpochTicks;
}

std::int64_t Clock::Sample() const {
    if (UseEngineTime) {
        // Single precision on purpose: the value the screens were tuned against.
        const float ms = source_.time() * 1000.0f;
        return static_cast<std::int64_t>(ms);
    }
    return LocalNowTicks() / 10000;
}

void Clock::Update() {
    lastFrameTime_ = FrameTime();
    frameTime_.store(Sample() - beginTime_, std::memory_order_relaxed);
}

void Clock::Init() {
    beginTime_ = Sample();
    frameTime_.store(0, std::memory_order_relaxed);
    // Before the first Update, the wall-clock DeltaTime is therefore 0 - (-30) = 30 ms.
    lastFrameTime_ = -30;
}

std::int64_t Clock::EngineDeltaTime() const {
    return static_cast<std::int64_t>(source_.deltaTime() * 1000.0f);
}

std::int64_t Clock::DeltaTime() const {
    if (UseEngineTime) return EngineDeltaTime();
    const std::int64_t d = FrameTime() - lastFrameTime_;
    // Setting the wall clock back would otherwise give a negative delta.
    return d < 0 ? 0 : d;
}

float Clock::DeltaTimeSec() const {
    if (UseEngineTime) return source_.deltaTime();
    return static_cast<float>(DeltaTime()) / 1000.0f;
}
