#pragma once

#include "BenchHome.h"
#include "EditParameterTable.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark of the editing tools: a home and settings of its
// own, the application, the edit parameters, then the benchmarks. prepare
// runs once the application exists; what it returns lives for the whole run
// and goes before the application.
template <typename Prepare>
int runEditBenchmarks(int argc, char** argv, Prepare prepare)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        [[maybe_unused]] auto kept = prepare();
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
