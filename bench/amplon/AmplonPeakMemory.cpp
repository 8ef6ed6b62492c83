// The peak memory of a whole enlargement, file to file (read, enlarge, and
// write a JPEG of quality 95 as the render finishes its rows, as amplon3
// saves), against the size of its output: 24, 400 and 2,800 megapixels out
// at 4x, from sources of 1.5, 25 and 175 megapixels (the factor, and with
// it the working margins of the render's tiles, held), and at 4x, 16x and
// 43x from one source of 1.5 megapixels (the margins growing with the
// factor); and against input and output size as photographers enlarge: one
// source of 1.5 megapixels to 24, 100, 400, 1,067 and 2,860 megapixels (the
// last 65,500 pixels wide, the largest side a JPEG takes), and one of 24
// megapixels to 48, 96 and 400. Beside it in the same run, vips resizing
// the same source to the same size (Lanczos 3, its output streamed too). Each side is a process of
// its own; its peak resident memory comes from the kernel (wait4).
// Reported per case: the peak, the peak less the decoded source (its 8-bit
// samples, which any enlarger holds while it works), the peak in bytes per
// output pixel, vips's peak, and both wall times.
// Goal: at 4x the peak less the source stays within 2.5 times its figure
// at 24 megapixels out, up to 2,800, 117 times the output (the render holds
// a band, which grows with the output's width only, not the output: that
// alone would take 3 bytes a pixel, 8.4 GB at 2,800 megapixels). Where the
// factor grows, a band is 32 megapixels or two working margins of rows,
// whichever is more, and the margins grow with the factor (284 rows at 16x,
// 705 at 43.7x): from one source the peak grows with the output's width
// times the factor, under 1.5 GB at 2,860 megapixels, and the program's
// own estimate (RenderMemory) stays above it.
//
// The sources are made once by ImageMagick (plasma fractals, slightly
// blurred) at a quarter of their size and brought up by vips, which holds
// little of them at a time.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "ChildProcessRun.h"
#include "ScratchFolder.h"

namespace
{

constexpr char const* kImageMagick = "/usr/bin/convert-im6.q16";
constexpr char const* kVips = "/usr/bin/vips";

std::string EnlargeProgram;

// A factor as the programs read it: enough decimals that each side rounds
// to the size meant.
std::string Decimal(double factor)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", factor);
    return text;
}

// A source JPEG of width x height, made once; empty when it could not be.
std::string const& Source(int width, int height)
{
    static std::map<int, std::string> made;
    auto const found = made.find(width);
    if (found != made.end())
        return found->second;
    std::string& path = made[width];
    std::string const quarter = PathOf("quarter" + std::to_string(width) + ".png");
    std::string const source = PathOf("source" + std::to_string(width) + ".jpg");
    if (!RunProcess({kImageMagick, "-seed", "7", "-size", std::to_string(width / 4) + "x" + std::to_string(height / 4),
              "plasma:fractal", "-blur", "0x1", quarter})
             .ok)
        return path;
    // The exact size: vips's scale is a factor.
    if (RunProcess({kVips, "resize", quarter, source + "[Q=92]", std::to_string(double(width) / double(width / 4)),
             "--vscale", std::to_string(double(height) / double(height / 4))})
            .ok)
        path = source;
    QFile::remove(QString::fromStdString(quarter));
    return path;
}

// Peak memory against the output's size. Arguments: the output's width and
// the source's width (each height two thirds of it); the factor is their
// ratio.
void BM_PeakMemory(benchmark::State& state)
{
    int const width = int(state.range(1)), height = width * 2 / 3;
    double const factor = double(state.range(0)) / double(width);
    std::string const& in = Source(width, height);
    if (in.empty())
    {
        state.SkipWithError("the source could not be made (ImageMagick and vips)");
        return;
    }
    std::string const out = PathOf("out.jpg");
    ProcessRun amplon, vips;
    for (auto _ : state)
    {
        amplon = RunProcess({EnlargeProgram, in, out, Decimal(factor)});
        QFile::remove(QString::fromStdString(out));
        vips = RunProcess({kVips, "resize", in, out + "[Q=95]", Decimal(factor), "--kernel", "lanczos3"});
        QFile::remove(QString::fromStdString(out));
        if (!amplon.ok || !vips.ok)
        {
            state.SkipWithError(amplon.ok ? "vips failed" : "the enlargement failed");
            return;
        }
        state.SetIterationTime(amplon.seconds);
    }
    double const outputPixels = std::round(width * factor) * std::round(height * factor);
    double const sourceMB = double(width) * height * 3 / 1048576.0;
    state.counters["in_MP"] = double(width) * height / 1e6;
    state.counters["out_MP"] = outputPixels / 1e6;
    state.counters["factor"] = factor;
    state.counters["peak_MB"] = amplon.peakMB;
    state.counters["peak_less_source_MB"] = amplon.peakMB - sourceMB;
    state.counters["peak_bytes_per_out_px"] = amplon.peakMB * 1048576.0 / outputPixels;
    state.counters["vips_peak_MB"] = vips.peakMB;
    state.counters["vips_s"] = vips.seconds;
}

void Cases(benchmark::internal::Benchmark* b)
{
    // 4x: 24, 400 and 2,800 megapixels out.
    for (int width : {1500, 6124, 16200})
        b->Args({4 * width, width});
    // One source: 384 and 2,773 megapixels out.
    for (int factor : {16, 43})
        b->Args({factor * 1500, 1500});
    // From 1.5 megapixels: 100, 400, 1,067 and 2,860 megapixels out.
    for (int out : {12247, 24495, 40000, 65500})
        b->Args({out, 1500});
    // From 24 megapixels: 48, 96 and 400 megapixels out.
    for (int out : {8485, 12000, 24495})
        b->Args({out, 6000});
    b->ArgNames({"out_width", "source_width"})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char** argv)
{
    std::string const self = argv[0][0] == '/' ? argv[0] : std::string(get_current_dir_name()) + "/" + argv[0];
    EnlargeProgram = self.substr(0, self.rfind('/') + 1) + "amplon_enlarge_file";
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("AmplonPeakMemoryAgainstOutputBesideVips", BM_PeakMemory)->Apply(Cases);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
