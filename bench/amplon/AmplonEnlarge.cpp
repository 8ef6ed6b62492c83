// The enlargement's strip chain (mesh, sharpening, grain) over a 12-megapixel
// RGB image, 8- and 16-bit, 2x and 4x, on 1 and 8 threads, beside OpenCV's
// Lanczos (cv::resize INTER_LANCZOS4) and libvips' lanczos3 (the vips command,
// on .v files in a temporary folder, its load and save time subtracted) in the
// same run. Reports wall time, output megapixels per second, peak memory and
// the processor time of all threads.
// Goal: 4x on 8 threads within twice OpenCV's Lanczos time.
//
// Each run of the chain also checks that no output pixel is left unwritten
// and that an edge of the scene comes out with a smaller staircase than in a
// bilinear enlargement.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "EnlargeInStrips.h"
#include "Image.h"
#include "NeverAbort.h"
#include "PeakMemory.h"

namespace
{

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kStripHeight = 512;

template <typename T>
constexpr double SampleTraitsFull() { return amplon::SampleTraits<T>::kFullScale; }

// Photograph-like content: smooth shading, fine noise and a few straight
// edges at odd angles, in 0 .. full.
template <typename T>
Image<T> const& Source()
{
    static Image<T> const image = [] {
        double const full = SampleTraitsFull<T>();
        Image<T> img(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight));
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (int y = 0; y < kHeight; ++y)
        {
            T* p = img.PixelAt(0, y);
            for (int x = 0; x < kWidth; ++x)
            {
                double edge = ((x * 3 + y * 5) / 401) % 2 ? 0.25 : 0.0;
                edge += (x - 2 * y) / 997 % 2 ? 0.15 : 0.0;
                for (int c = 0; c < 3; ++c)
                {
                    double const v = 0.3 + 0.2 * std::sin(0.002 * x + c) * std::cos(0.0015 * y - c) + edge + noise(random);
                    *p++ = static_cast<T>(std::clamp(v, 0.0, 1.0) * full + 0.5);
                }
            }
        }
        return img;
    }();
    return image;
}

// A window of the input crossed by exactly one edge of the scene, the line
// 3x + 5y = 4010 (bright to its left, 0.25 of full scale brighter), far
// from every other edge.
constexpr int kWindowLeft = 620, kWindowTop = 385, kWindowRight = 720, kWindowBottom = 415;

// Staircase measure of the edge in the green channel of an enlargement by
// factor over the window: per output row the sub-pixel column where the
// row crosses the level halfway between the window's two sides, and the RMS
// distance of those crossings from their least-squares line. sample(x, y)
// gives the green sample at an output position.
template <typename Sample>
double WindowStaircase(int factor, Sample const& sample)
{
    int const left = kWindowLeft * factor, right = kWindowRight * factor;
    int const top = kWindowTop * factor, bottom = kWindowBottom * factor;
    double bright = 0.0, dark = 0.0;
    int const side = 4 * factor;
    for (int y = top; y < bottom; ++y)
        for (int k = 0; k < side; ++k)
        {
            bright += sample(left + k, y);
            dark += sample(right - 1 - k, y);
        }
    double const middle = (bright + dark) / (2.0 * side * (bottom - top));
    std::vector<double> ys, xs;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x + 1 < right; ++x)
        {
            double const v0 = sample(x, y), v1 = sample(x + 1, y);
            if ((v0 - middle) * (v1 - middle) <= 0 && v0 != v1)
            {
                ys.push_back(y);
                xs.push_back(x + (middle - v0) / (v1 - v0));
                break;
            }
        }
    double const n = double(ys.size());
    if (n < 2)
        return std::numeric_limits<double>::infinity();
    double my = 0, mx = 0;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        my += ys[i] / n;
        mx += xs[i] / n;
    }
    double sxy = 0, syy = 0;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        sxy += (ys[i] - my) * (xs[i] - mx);
        syy += (ys[i] - my) * (ys[i] - my);
    }
    double sum = 0;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        double const r = xs[i] - (mx + sxy / syy * (ys[i] - my));
        sum += r * r;
    }
    return std::sqrt(sum / n);
}

// The green sample of a centre-aligned bilinear enlargement of the input.
template <typename T>
double BilinearGreen(Image<T> const& input, int factor, int x, int y)
{
    double const fx = std::clamp((x - (kWidth * factor - 1) * 0.5) / factor + (kWidth - 1) * 0.5, 0.0, kWidth - 1.0);
    double const fy = std::clamp((y - (kHeight * factor - 1) * 0.5) / factor + (kHeight - 1) * 0.5, 0.0, kHeight - 1.0);
    int const x0 = std::min(int(fx), kWidth - 2), y0 = std::min(int(fy), kHeight - 2);
    double const ax = fx - x0, ay = fy - y0;
    auto s = [&](int px, int py) { return double(input.PixelAt(px, py)[1]); };
    return std::floor((1 - ay) * ((1 - ax) * s(x0, y0) + ax * s(x0 + 1, y0)) +
                      ay * ((1 - ax) * s(x0, y0 + 1) + ax * s(x0 + 1, y0 + 1)) + 0.5);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of the whole process, all threads, user and system: on a
// shared machine it varies less than the wall time.
double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Report(benchmark::State& state, int W, int H, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["wall_s"] = seconds;
    state.counters["out_Mpx_per_s"] = double(W) * H / 1e6 / seconds;
    state.counters["peak_MB"] = peakMemoryMB();
}

template <typename T>
void BM_StripChain(benchmark::State& state)
{
    int const factor = int(state.range(0));
    int const threads = int(state.range(1));
    Image<T> const& input = Source<T>();
    IntRect const output(0, 0, kWidth * factor, kHeight * factor);
    amplon::StripSettings settings;
    settings.area.outputImage = output;
    settings.area.crop = input.area;
    settings.area.textureAmount = 50;
    settings.area.sharpeningMethod = 1;
    settings.sharpenAmount = 25;
    settings.grainAmount = 15;
    NeverAbort abort;
    for (auto _ : state)
    {
        resetPeakMemory();
        Image<T> out(input.organization, output);
        out.Fill(std::numeric_limits<T>::max(), output);
        double const cpuStart = ProcessSeconds();
        auto const start = std::chrono::steady_clock::now();
        amplon::EnlargeInStrips(input, out, settings, threads, kStripHeight, abort);
        double const seconds = Seconds(std::chrono::steady_clock::now() - start);
        Report(state, output.Width(), output.Height(), seconds);
        state.counters["cpu_s"] = ProcessSeconds() - cpuStart;
        int64_t unwritten = 0;
        for (int y = 0; y < output.bottom; ++y)
        {
            T const* p = out.PixelAt(0, y);
            for (int x = 0; x < output.right; ++x, p += 3)
                unwritten += p[0] == std::numeric_limits<T>::max();
        }
        state.counters["unwritten_px"] = double(unwritten);
        if (unwritten != 0)
            state.SkipWithError("output pixels left unwritten");
        // The edges must come out sharper than a bilinear enlargement's.
        double const staircase = WindowStaircase(factor, [&](int x, int y) { return double(out.PixelAt(x, y)[1]); });
        double const bilinear = WindowStaircase(factor, [&](int x, int y) { return BilinearGreen(input, factor, x, y); });
        state.counters["staircase_px"] = staircase;
        state.counters["staircase_bilinear_px"] = bilinear;
        if (!(staircase < bilinear))
            state.SkipWithError("edges no sharper than bilinear");
    }
}

template <typename T>
void BM_OpenCVLanczos4(benchmark::State& state)
{
    int const factor = int(state.range(0));
    int const threads = int(state.range(1));
    Image<T> const& input = Source<T>();
    int const type = sizeof(T) == 1 ? CV_8UC3 : CV_16UC3;
    cv::Mat const src(kHeight, kWidth, type, input.Values(0), size_t(input.rowStride));
    cv::setNumThreads(threads);
    for (auto _ : state)
    {
        resetPeakMemory();
        cv::Mat dst;
        double const cpuStart = ProcessSeconds();
        auto const start = std::chrono::steady_clock::now();
        cv::resize(src, dst, cv::Size(kWidth * factor, kHeight * factor), 0, 0, cv::INTER_LANCZOS4);
        double const seconds = Seconds(std::chrono::steady_clock::now() - start);
        Report(state, dst.cols, dst.rows, seconds);
        state.counters["cpu_s"] = ProcessSeconds() - cpuStart;
    }
}

// The vips command on .v files, or a skip when it is not installed.
class Vips
{
public:
    static bool Present() { return std::system("vips --version > /dev/null 2>&1") == 0; }

    template <typename T>
    static std::string const& Input()
    {
        static std::string const path = [] {
            std::filesystem::path const dir = Folder();
            std::string const ppm = (dir / (sizeof(T) == 1 ? "in8.ppm" : "in16.ppm")).string();
            std::string const v = (dir / (sizeof(T) == 1 ? "in8.v" : "in16.v")).string();
            Image<T> const& img = Source<T>();
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kWidth << " " << kHeight << "\n" << (sizeof(T) == 1 ? 255 : 65535) << "\n";
            for (int y = 0; y < kHeight; ++y)
            {
                T const* p = img.PixelAt(0, y);
                for (int i = 0; i < kWidth * 3; ++i)
                {
                    if (sizeof(T) == 1)
                        out.put(char(p[i]));
                    else
                    {
                        out.put(char(p[i] >> 8));
                        out.put(char(p[i] & 0xff));
                    }
                }
            }
            out.close();
            Run("vips copy " + ppm + " " + v);
            std::filesystem::remove(ppm);
            return v;
        }();
        return path;
    }

    static std::filesystem::path const& Folder()
    {
        static std::filesystem::path const dir = [] {
            std::string tmpl = (std::filesystem::temp_directory_path() / "amplon-bench-XXXXXX").string();
            char* made = mkdtemp(tmpl.data());
            return std::filesystem::path(made ? made : tmpl);
        }();
        return dir;
    }

    // Wall time of one command with the given thread count.
    static double Run(std::string const& command, int threads = 0)
    {
        std::string const full = (threads > 0 ? "VIPS_CONCURRENCY=" + std::to_string(threads) + " " : std::string()) + command;
        auto const start = std::chrono::steady_clock::now();
        int const rc = std::system(full.c_str());
        double const seconds = Seconds(std::chrono::steady_clock::now() - start);
        return rc == 0 ? seconds : -1.0;
    }

    ~Vips() { std::filesystem::remove_all(Folder()); }
};

template <typename T>
void BM_VipsLanczos3(benchmark::State& state)
{
    if (!Vips::Present())
    {
        state.SkipWithError("vips is not installed (scripts/install-deps installs libvips-tools)");
        return;
    }
    static Vips cleanup;
    int const factor = int(state.range(0));
    int const threads = int(state.range(1));
    std::string const& in = Vips::Input<T>();
    std::string const out = (Vips::Folder() / "out.v").string();
    std::string const f = std::to_string(factor);
    for (auto _ : state)
    {
        // Load and save of an output of the same size, by pixel replication,
        // and the resize itself; the fastest of three runs of each, since a
        // single run of a process is noisy.
        double io = 1e30, total = 1e30;
        for (int run = 0; run < 3; ++run)
        {
            double const z = Vips::Run("vips zoom " + in + " " + out + " " + f + " " + f, threads);
            std::filesystem::remove(out);
            double const r = Vips::Run("vips resize " + in + " " + out + " " + f + " --kernel lanczos3", threads);
            std::filesystem::remove(out);
            if (z < 0 || r < 0)
            {
                state.SkipWithError("vips failed");
                return;
            }
            io = std::min(io, z);
            total = std::min(total, r);
        }
        // Where the replication took as long as the resize, nothing is left
        // to subtract: the resize's whole time stands.
        double const seconds = total > io ? total - io : total;
        Report(state, kWidth * factor, kHeight * factor, seconds);
        state.counters["vips_total_s"] = total;
        state.counters["vips_io_s"] = io;
    }
}

void Configurations(benchmark::internal::Benchmark* b)
{
    for (int factor : {2, 4})
        for (int threads : {1, 8})
            b->Args({factor, threads});
    b->ArgNames({"factor", "threads"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_TEMPLATE(BM_StripChain, unsigned short)->Apply(Configurations);
BENCHMARK_TEMPLATE(BM_OpenCVLanczos4, unsigned short)->Apply(Configurations);
BENCHMARK_TEMPLATE(BM_VipsLanczos3, unsigned short)->Apply(Configurations);
BENCHMARK_TEMPLATE(BM_StripChain, unsigned char)->Apply(Configurations);
BENCHMARK_TEMPLATE(BM_OpenCVLanczos4, unsigned char)->Apply(Configurations);
BENCHMARK_TEMPLATE(BM_VipsLanczos3, unsigned char)->Apply(Configurations);

BENCHMARK_MAIN();
