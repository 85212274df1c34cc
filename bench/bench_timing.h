#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// The clock and the median the benchmarks report their figures with.

using BenchClock = std::chrono::steady_clock;

inline double seconds_since(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// The median of a few runs (the middle one of an odd count).
inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
