#pragma once

#include "BenchHome.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark of widgets and the models under them: a home and
// settings of its own, the application, then the benchmarks.
inline int runGuiBenchmarks(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
