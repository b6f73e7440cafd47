#pragma once
// Wall-clock milliseconds for transaction ages; tests replace the source to drive time-outs.
#include <cstdint>
#include <functional>

// Whole milliseconds since 1970-01-01 00:00 UTC.
std::int64_t CurrentTimeMillis();
// Replaces the time source (nullptr restores the system clock). Safe from any thread.
void SetCurrentTimeMillisSource(std::function<std::int64_t()> source);
