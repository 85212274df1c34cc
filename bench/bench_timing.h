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

// The ratios of two timings taken round by round (ours[i] / reference[i]):
// their median and spread, so that what else the shared machine did in one
// round weighs on both sides of that round's ratio alike.
struct RatioSpread {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline RatioSpread ratio_spread(const std::vector<double>& ours,
                                const std::vector<double>& reference) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
        ratios.push_back(ours[i] / reference[i]);
    }
    RatioSpread spread;
    if (ratios.empty()) {
        return spread;
    }
    spread.median = median(ratios);
    spread.min = *std::min_element(ratios.begin(), ratios.end());
    spread.max = *std::max_element(ratios.begin(), ratios.end());
    return spread;
}
