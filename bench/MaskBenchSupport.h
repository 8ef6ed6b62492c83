#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

// The q-quantile of timings (q 0.95: the 95th percentile); 0 without any.
inline double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))];
}

// A benchmark program of the mask tools: offscreen unless told, Qt's
// messages silenced, setup run before the benchmarks.
inline int runMaskBenchmarks(int argc, char** argv, const std::function<void()>& setup)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (setup)
        setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
