// The clipped colour matrix and the saturation change over 24 MP of planar
// float rows (6000-pixel rows), single thread, in pixels per second. Beside
// each, as the yardstick, the same function called pixel by pixel (its
// scalar path) over the same data in the same run.

#include <benchmark/benchmark.h>

#include "FilmSimulatorPixelRows.h"

#include <vector>

namespace {

// Times two row functions, each called once per row and once per pixel on the same values. One row
// of three planes is reused 4000 times to make up 24 million pixels, so the planes stay small
// (72,000 bytes a set) and memory traffic weighs little. The matrix writes to a second set of
// planes, while the saturation change overwrites its input and needs a fresh copy for each row.
constexpr int kRow = 6000;
constexpr int kRows = 4000;

struct Planes
{
    Planes() : r(kRow), g(kRow), b(kRow)
    {
        // The values pass the clip levels in all three planes, so clipping has work to do: r
        // reaches 112 / 90 = 1.24 at i = 16, g reaches 1.0 at i = 20 against 0.95, and b reaches
        // 96 / 80 = 1.2 at i = 32.
        for (int i = 0; i < kRow; ++i) {
            r[size_t(i)] = float((i * 7) % 113) / 90.0f;
            g[size_t(i)] = float((i * 5) % 101) / 100.0f;
            b[size_t(i)] = float((i * 3) % 97) / 80.0f;
        }
    }
    std::vector<float> r, g, b;
};

float const kClip[3] = {1.0f, 0.95f, 1.0f};
float const kMatrix[9] = {1.2f, -0.1f, -0.1f, -0.05f, 1.1f, -0.05f, 0.0f, -0.2f, 1.2f};
float const kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
std::vector<float> const kNoTable;

void BM_ClippedMatrixRows(benchmark::State& state)
{
    Planes in;
    Planes out;
    for (auto _ : state)
        for (int y = 0; y < kRows; ++y)
            FilmSimulatorUtils::applyClippedColourMatrix(in.r.data(), in.g.data(), in.b.data(), kRow, kClip, kMatrix,
                                                         out.r.data(), out.g.data(), out.b.data());
    // Counts 6000 * 4000 pixels per iteration, which the library turns into a rate per second.
    state.SetItemsProcessed(state.iterations() * int64_t(kRow) * kRows);
}

void BM_ClippedMatrixPixelByPixel(benchmark::State& state)
{
    Planes in;
    Planes out;
    // A count of 1 makes 24 million calls per iteration, so the cost of the call itself is part of
    // this figure.
    for (auto _ : state)
        for (int y = 0; y < kRows; ++y)
            for (int i = 0; i < kRow; ++i)
                FilmSimulatorUtils::applyClippedColourMatrix(&in.r[size_t(i)], &in.g[size_t(i)], &in.b[size_t(i)], 1,
                                                             kClip, kMatrix, &out.r[size_t(i)], &out.g[size_t(i)],
                                                             &out.b[size_t(i)]);
    state.SetItemsProcessed(state.iterations() * int64_t(kRow) * kRows);
}

void BM_SaturationRows(benchmark::State& state)
{
    Planes source;
    Planes work;
    for (auto _ : state)
        for (int y = 0; y < kRows; ++y) {
            // The function changes its rows in place, and without the reset each pass would scale
            // the last result again. Both sets have equal sizes, so the assignment reuses the
            // memory already held.
            work = source;
            FilmSimulatorUtils::scaleSaturationRows(work.r.data(), work.g.data(), work.b.data(), kRow, kNoTable,
                                                    kIdentity, 1.3f, 0.0f);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(kRow) * kRows);
}

void BM_SaturationPixelByPixel(benchmark::State& state)
{
    Planes source;
    Planes work;
    for (auto _ : state)
        for (int y = 0; y < kRows; ++y) {
            // Copied once per row, as in the row version, so that the copy weighs equally on both
            // figures.
            work = source;
            for (int i = 0; i < kRow; ++i)
                FilmSimulatorUtils::scaleSaturationRows(&work.r[size_t(i)], &work.g[size_t(i)], &work.b[size_t(i)], 1,
                                                        kNoTable, kIdentity, 1.3f, 0.0f);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(kRow) * kRows);
}

} // namespace

BENCHMARK(BM_ClippedMatrixRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClippedMatrixPixelByPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturationRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturationPixelByPixel)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
