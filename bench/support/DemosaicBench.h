#pragma once

// The mosaic, the bilinear baseline and the measured loop the demosaic
// benchmarks share. colourAt(x, y) gives the colour code (0 red, 1 green,
// 2 blue) of a pixel: each benchmark passes a lambda of its own layout, which
// inlines (a function pointer would not), so the lookup costs what it would
// in a real plain demosaic.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"

// Smooth colour gradients with mild noise, mosaiced over image (which starts
// at the origin).
template <typename ColourAt>
BFImageBuffer gradientMosaic(const IntRect& image, ColourAt colourAt)
{
    BFImageBuffer b(PixelOrganization::SingleChannel(), image, 2);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-400, 400);
    for (int y = 0; y < image.bottom; ++y)
        for (int x = 0; x < image.right; ++x)
        {
            int const base[3] = {2000 + x * 9, 3000 + y * 12, 1500 + (x + y) * 5};
            *TypedSample<uint16_t>(b, x, y, 0) =
                uint16_t(std::min(65535, std::max(0, base[colourAt(x, y)] + noise(random))));
        }
    return b;
}

// The plain bilinear demosaic, the cheapest usable method: each colour of an
// output pixel is the mean of its cells in the 3 x 3 neighbourhood within
// source (0 where there are none).
template <typename ColourAt>
void bilinearDemosaic(BFImageBuffer const& source, BFImageBuffer& output, ColourAt colourAt)
{
    IntRect const& a = output.area;
    for (int y = a.top; y < a.bottom; ++y)
    {
        uint16_t* out = TypedSample<uint16_t>(output, a.left, y, 0);
        for (int x = a.left; x < a.right; ++x, out += output.pixelStep)
        {
            int sum[3] = {0, 0, 0};
            int count[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int const sx = x + dx;
                    int const sy = y + dy;
                    if (sx < source.area.left || sx >= source.area.right || sy < source.area.top ||
                        sy >= source.area.bottom)
                        continue;
                    int const c = colourAt(sx, sy);
                    sum[c] += *TypedSample<uint16_t>(source, sx, sy, 0);
                    ++count[c];
                }
            for (int c = 0; c < 3; ++c)
                out[c] = uint16_t(count[c] ? sum[c] / count[c] : 0);
        }
    }
}

// run(source, tile view of output) for every tile; false at the first tile it
// refuses.
template <typename Run>
bool demosaicTiles(BFImageBuffer& output, BFImageBuffer& source, std::vector<IntRect> const& tiles, Run run)
{
    for (IntRect const& tile : tiles)
    {
        BFImageBuffer view(output, tile);
        if (!run(source, view))
            return false;
    }
    return true;
}

// The measured loop: all tiles per iteration, reported in megapixels of
// output per second. A refused tile fails the benchmark.
template <typename Run>
void measureDemosaic(benchmark::State& state,
                     BFImageBuffer& output,
                     BFImageBuffer& source,
                     std::vector<IntRect> const& tiles,
                     Run run)
{
    DemosaicToneTables::shared();  // built once, outside the timing
    for (auto _ : state)
    {
        if (!demosaicTiles(output, source, tiles, run))
        {
            state.SkipWithError("a tile was refused");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(double(output.area.Area()) * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}
