// Making the catalog's ordered ids, one thread and eight at once, beside
// what the system random source costs for the same 64 bits (a system call
// each) and Qt's random ids.
#include "OrderedUuid.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QUuid>

namespace {

void BM_OrderedUuidCreate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderedUuid::create());
}

void BM_SystemRandom64(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QRandomGenerator::system()->generate64());
}

void BM_QUuidCreateUuid(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QUuid::createUuid());
}

} // namespace

BENCHMARK(BM_OrderedUuidCreate)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_SystemRandom64)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_QUuidCreateUuid)->Threads(1)->UseRealTime();

BENCHMARK_MAIN();
