#pragma once

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The widget benchmarks' figure: the 95th percentile of the measured
// milliseconds, reported as the counter p95_ms.
inline void reportP95(benchmark::State& state, std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p95_ms"] = milliseconds[std::min(milliseconds.size() - 1, size_t(milliseconds.size() * 0.95))];
}

inline double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}
