#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// Main-thread steps a user feels: each run's milliseconds, reported as their
// 95th percentile in the counter p95_ms.
inline double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

inline void reportP95(benchmark::State& state, std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p95_ms"] = milliseconds[std::min(milliseconds.size() - 1, size_t(milliseconds.size() * 0.95))];
}
