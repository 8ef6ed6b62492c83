// The early raw stage's Bayer demosaic (LSLCDFastFloat) beside LibRaw's AHD (user_qual 3,
// the algorithm of `dcraw_emu -q 3`), on the same mosaics:
//   - accuracy: photographs (SamplePhotographs.h: astronaut, coffee,
//     chelsea, motorcycle_left, then the edge-heavy camera, text, brick and
//     rocket) taken to 16 bits as they are, cut to even sizes and mosaiced
//     RGGB;
//     each demosaiced, in 256-pixel tiles for ours, and scored by PSNR
//     against the photograph (each channel at its best gain, 8-pixel border
//     left out). Beside the whole figure: the PSNR over flat, edge and
//     texture pixels of the photograph (5 x 5 structure tensor of its luma)
//     and of the luma and colour differences (the colour differences over
//     edge pixels too: false colour along edges).
//   - accuracy on mosaics as a camera records them: the same photographs
//     with red at half and blue at three quarters of green's response to
//     white, ours demosaicing at the early raw stage's white balance
//     (CfaWhiteBalance) and also on the colours as recorded, LibRaw's AHD
//     balancing to the DNG's as-shot neutral first.
//   - speed: a 24-megapixel gradient mosaic on one thread, ours in 512-pixel
//     tiles, LibRaw's whole dcraw_process (run with
//     OMP_NUM_THREADS=1: Debian's LibRaw may use OpenMP; opening and unpacking
//     are outside the timing).
// A photograph that cannot be read skips its benchmark and says so.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BFImageBuffer.h"
#include "CfaWhiteBalance.h"
#include "DemosaicAccuracy.h"
#include "DemosaicBench.h"
#include "LSLCDFastFloat.h"
#include "NeverAbort.h"
#include "SamplePhotographs.h"

namespace
{

using Pattern = std::vector<std::vector<int>>;
Pattern const kRGGB{{0, 1}, {1, 2}};
uint8_t const kRggbCodes[4] = {0, 1, 1, 2};

int const kPhotographCount = kSamplePhotographCount + kEdgePhotographCount;

char const* PhotoName(int index)
{
    return index < kSamplePhotographCount ? kSamplePhotographs[index]
                                          : kEdgePhotographs[index - kSamplePhotographCount];
}

// Each colour's response to white of a camera in daylight.
float const kCameraWhite[3] = {0.5f, 1.0f, 0.75f};

DemosaicPicture const& Photo(int index)
{
    static std::vector<DemosaicPicture> photos(kPhotographCount);
    static std::vector<bool> read(kPhotographCount, false);
    DemosaicPicture& p = photos[size_t(index)];
    if (!read[size_t(index)])
    {
        read[size_t(index)] = true;
        if (photographExists(PhotoName(index)))
        {
            // Even sides, so that every 2 x 2 cell is whole; alpha dropped.
            p = readPictureThroughConvert("'" + photographPath(PhotoName(index)) + "' -alpha off -colorspace sRGB -type TrueColor");
            int const w = p.width & ~1;
            int const h = p.height & ~1;
            if (w != p.width || h != p.height)
            {
                DemosaicPicture cut;
                cut.width = w;
                cut.height = h;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int c = 0; c < 3; ++c)
                            cut.rgb.push_back(p.at(x, y, c));
                p = cut;
            }
        }
    }
    return p;
}

// The picture as a sensor records it whose colours respond to white as
// white gives (grey by default).
BFImageBuffer MosaicOf(DemosaicPicture const& p, const float (&white)[3] = {1.0f, 1.0f, 1.0f})
{
    BFImageBuffer m(PixelOrganization::SingleChannel(), IntRect(0, 0, p.width, p.height), 2);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            int const c = kRGGB[size_t(y & 1)][size_t(x & 1)];
            *TypedSample<uint16_t>(m, x, y, 0) = uint16_t(std::lround(p.at(x, y, c) * double(white[c])));
        }
    return m;
}

// Pixel classes of the photograph from its luma's 5 x 5 structure tensor:
// 0 flat, 1 edge (one direction dominates), 2 texture.
std::vector<int> Classes(DemosaicPicture const& p)
{
    int const w = p.width;
    int const h = p.height;
    std::vector<double> luma(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            luma[size_t(y) * size_t(w) + size_t(x)] =
                (p.at(x, y, 0) + 2.0 * p.at(x, y, 1) + p.at(x, y, 2)) / (4.0 * 65535.0);
    std::vector<int> classes(luma.size(), 0);
    for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x)
        {
            double xx = 0, yy = 0, xy = 0;
            for (int v = -2; v <= 2; ++v)
                for (int u = -2; u <= 2; ++u)
                {
                    size_t const i = size_t(y + v) * size_t(w) + size_t(x + u);
                    double const gx = (luma[i + 1] - luma[i - 1]) / 2;
                    double const gy = (luma[i + size_t(w)] - luma[i - size_t(w)]) / 2;
                    xx += gx * gx;
                    yy += gy * gy;
                    xy += gx * gy;
                }
            double const trace = xx + yy;
            double const root = std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
            double const coherence = trace > 0 ? root / trace : 0;
            int c = 0;
            if (trace > 25 * 0.01 * 0.01)
                c = coherence > 0.6 ? 1 : 2;
            classes[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    return classes;
}

// PSNR of a transform t(r, g, b) of both pictures, gains as demosaicPsnr,
// over the pixels keep(x, y) keeps (all by default).
double TransformedPsnr(DemosaicPicture const& p, std::vector<double> const& got,
                       std::function<double(double, double, double)> const& t,
                       std::function<bool(int, int)> const& keep = [](int, int) { return true; })
{
    double gains[3];
    for (int c = 0; c < 3; ++c)
    {
        double og = 0, gg = 0;
        for (size_t i = size_t(c); i < got.size(); i += 3)
        {
            og += double(p.rgb[i]) * got[i];
            gg += got[i] * got[i];
        }
        gains[c] = gg > 0 ? og / gg : 1.0;
    }
    double error = 0;
    long count = 0;
    for (int y = 8; y < p.height - 8; ++y)
        for (int x = 8; x < p.width - 8; ++x)
        {
            if (!keep(x, y))
                continue;
            size_t const i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
            double const d = t(gains[0] * got[i], gains[1] * got[i + 1], gains[2] * got[i + 2]) -
                             t(p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]);
            error += d * d;
            ++count;
        }
    return 10.0 * std::log10(65535.0 * 65535.0 / (error / double(count)));
}

void Report(benchmark::State& state, DemosaicPicture const& p, std::vector<double> const& got)
{
    state.counters["PSNR_dB"] = demosaicPsnr(p, got);
    std::vector<int> const classes = Classes(p);
    char const* const names[3] = {"flat_dB", "edge_dB", "texture_dB"};
    for (int c = 0; c < 3; ++c)
        state.counters[names[c]] = demosaicPsnr(
            p, got, 8, [&](int x, int y) { return classes[size_t(y) * size_t(p.width) + size_t(x)] == c; });
    state.counters["luma_dB"] = TransformedPsnr(p, got, [](double r, double g, double b) { return (r + 2 * g + b) / 4; });
    state.counters["RminusG_dB"] = TransformedPsnr(p, got, [](double r, double g, double) { return r - g; });
    state.counters["BminusG_dB"] = TransformedPsnr(p, got, [](double, double g, double b) { return b - g; });
    state.counters["edge_colour_dB"] = TransformedPsnr(
        p, got, [](double r, double g, double b) { return std::hypot(r - g, b - g); },
        [&](int x, int y) { return classes[size_t(y) * size_t(p.width) + size_t(x)] == 1; });
}

bool HavePhoto(benchmark::State& state, int index)
{
    if (!Photo(index).rgb.empty())
        return true;
    state.SkipWithError(photographMissing(PhotoName(index)).c_str());
    return false;
}

std::vector<double> SamplesOf(BFImageBuffer const& b)
{
    std::vector<double> samples;
    samples.reserve(size_t(b.area.Area()) * 3);
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                samples.push_back(*TypedSample<uint16_t>(b, x, y, c));
    return samples;
}

using TileDemosaic = bool (*)(BFImageBuffer*, BFImageBuffer*, const Pattern&, AbortTester&);

void AccuracyOfOurs(benchmark::State& state, TileDemosaic demosaic)
{
    int const index = int(state.range(0));
    if (!HavePhoto(state, index))
        return;
    DemosaicPicture const& p = Photo(index);
    BFImageBuffer mosaic = MosaicOf(p);
    BFImageBuffer out(PixelOrganization(), mosaic.area, 2);
    std::vector<IntRect> const tiles = mosaic.area.DivideIntoBlocks(256);
    for (auto _ : state)
        if (!demosaicTiles(out, mosaic, tiles, [demosaic](BFImageBuffer& s, BFImageBuffer& o) {
                NeverAbort never;
                return demosaic(&s, &o, kRGGB, never);
            }))
        {
            state.SkipWithError("a tile was refused");
            return;
        }
    state.SetLabel(PhotoName(index));
    Report(state, p, SamplesOf(out));
}

// The early raw stage's demosaic as it runs today.
void BM_AccuracyOurs(benchmark::State& state)
{
    AccuracyOfOurs(state, LSLCDFastFloat);
}

void AccuracyOfLibRawAhd(benchmark::State& state, const float (&white)[3])
{
    int const index = int(state.range(0));
    if (!HavePhoto(state, index))
        return;
    DemosaicPicture const& p = Photo(index);
    std::string const path = "/tmp/lumivane_bench_demosaic_accuracy_" + std::to_string(getpid()) + ".dng";
    std::vector<double> got;
    for (auto _ : state)
        if (!libRawAhdOfPicture(p, kRggbCodes, path, got, white))
        {
            state.SkipWithError("LibRaw could not develop the DNG");
            return;
        }
    state.SetLabel(PhotoName(index));
    Report(state, p, got);
}

void BM_AccuracyLibRawAhd(benchmark::State& state)
{
    AccuracyOfLibRawAhd(state, {1.0f, 1.0f, 1.0f});
}

// Mosaics as a camera records them. Ours as the early raw stage runs: its
// colours balanced to one response to white, demosaiced, taken back; or,
// to show what the balance is for, demosaiced as recorded. The gains of the
// score take the camera's colours back to the picture's.
void AccuracyOnCameraMosaics(benchmark::State& state, bool balanced)
{
    int const index = int(state.range(0));
    if (!HavePhoto(state, index))
        return;
    DemosaicPicture const& p = Photo(index);
    BFImageBuffer const recorded = MosaicOf(p, kCameraWhite);
    CfaWhiteBalance const balance = balanced
        ? CfaWhiteBalance::fromCameraNeutral({kCameraWhite[0], kCameraWhite[1], kCameraWhite[2]})
        : CfaWhiteBalance();
    BFImageBuffer mosaic(PixelOrganization::SingleChannel(), recorded.area, 2);
    BFImageBuffer out(PixelOrganization(), recorded.area, 2);
    std::vector<IntRect> const tiles = recorded.area.DivideIntoBlocks(256);
    for (auto _ : state)
    {
        balance.balanceMosaic(recorded, mosaic, kRGGB, recorded.area);
        if (!demosaicTiles(out, mosaic, tiles, [](BFImageBuffer& s, BFImageBuffer& o) {
                NeverAbort never;
                return LSLCDFastFloat(&s, &o, kRGGB, never);
            }))
        {
            state.SkipWithError("a tile was refused");
            return;
        }
        balance.restoreColours(out, out.area);
    }
    state.SetLabel(PhotoName(index));
    Report(state, p, SamplesOf(out));
}

void BM_AccuracyOursCameraWhite(benchmark::State& state)
{
    AccuracyOnCameraMosaics(state, true);
}

void BM_AccuracyOursCameraWhiteAsRecorded(benchmark::State& state)
{
    AccuracyOnCameraMosaics(state, false);
}

void BM_AccuracyLibRawAhdCameraWhite(benchmark::State& state)
{
    AccuracyOfLibRawAhd(state, kCameraWhite);
}

IntRect const kImage24(0, 0, 6000, 4000);

void SpeedOfOurs(benchmark::State& state, TileDemosaic demosaic)
{
    auto colourAt = [](int x, int y) { return kRGGB[size_t(y & 1)][size_t(x & 1)]; };
    static BFImageBuffer mosaic = gradientMosaic(kImage24, colourAt);
    BFImageBuffer output(PixelOrganization(), kImage24, 2);
    std::vector<IntRect> const tiles = kImage24.DivideIntoBlocks(512);
    measureDemosaic(state, output, mosaic, tiles, [demosaic](BFImageBuffer& s, BFImageBuffer& o) {
        NeverAbort never;
        return demosaic(&s, &o, kRGGB, never);
    });
}

void BM_Speed24MPOurs(benchmark::State& state)
{
    SpeedOfOurs(state, LSLCDFastFloat);
}

void BM_Speed24MPLibRawAhd(benchmark::State& state)
{
    auto colourAt = [](int x, int y) { return kRGGB[size_t(y & 1)][size_t(x & 1)]; };
    BFImageBuffer const mosaic = gradientMosaic(kImage24, colourAt);
    measureLibRawAhd(state, mosaic, kRggbCodes,
                     "/tmp/lumivane_bench_demosaic_speed_" + std::to_string(getpid()) + ".dng");
}

}  // namespace

BENCHMARK(BM_AccuracyOurs)->DenseRange(0, kPhotographCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyLibRawAhd)->DenseRange(0, kPhotographCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyOursCameraWhite)->DenseRange(0, kPhotographCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyOursCameraWhiteAsRecorded)->DenseRange(0, kPhotographCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyLibRawAhdCameraWhite)->DenseRange(0, kPhotographCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
// Run with --benchmark_enable_random_interleaving=true so that both see the same load.
BENCHMARK(BM_Speed24MPOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Speed24MPLibRawAhd)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

BENCHMARK_MAIN();
