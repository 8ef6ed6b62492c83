// The whole enlargement as a user runs it, file to file (read, enlarge,
// write a JPEG), beside ImageMagick's Lanczos (convert -filter Lanczos
// -resize) in the same run, 2x and 4x to 6- and 24-megapixel outputs. Each
// side is a process of its own, timed from start to end; the sides take
// turns (Amplon, Amplon without grain, Amplon without grain or output
// sharpening, ImageMagick, five rounds), so that a
// changing machine load falls on all of them alike. Reported per side: the
// fastest and the median wall time, the median processor time (user and
// system) and the largest peak resident memory, from the kernel (wait4). Quality: ground
// truths made by ImageMagick (plasma fractals with drawn edges and text,
// slightly blurred like a lens), shrunk by a box filter and enlarged back,
// PSNR over RGB and SSIM on luma against the ground truth. Both sides write
// JPEGs of quality 95 with the colour at full resolution (4:4:4, which
// ImageMagick chooses itself from quality 90 up), so that neither loses
// more to its encoder than the other.
// Goals at 24 MP out: at most 1.5 times ImageMagick's time, peak memory
// under three times the output's size (its 8-bit RGB samples, 72 MB at 24
// MP, so 216 MB), PSNR and SSIM at least ImageMagick's.
//
// The Amplon side is amplon_enlarge_file, built beside this benchmark: the
// program's own reader, render job (default settings, or the given grain
// amount) and writer, in a process that loads what Amplon loads (not
// OpenCV, whose image codecs alone bring in over a hundred libraries and
// 0.1 s of start). Beside the defaults the figures hold a run without
// grain: the grain is noise by design, which a ground truth counts against
// the enlargement; and one without the output sharpening either (its
// device "None"): the default sharpens for a screen, which a ground truth
// counts against it too.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PeakMemory.h"

extern char** environ;

namespace
{

constexpr char const* kImageMagick = "/usr/bin/convert-im6.q16";
constexpr int kJpegQuality = 95;

struct ProcessRun
{
    bool ok = false;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMB = 0.0;
};

// One process from start to end: wall time and peak resident memory. The
// child starts on this process's pages (posix_spawn shares them until the
// exec, and the kernel keeps their peak), so that peak is brought down to
// what this process holds now, a few megabytes.
// A process started on command (its program's path first); 0 when none.
pid_t Spawn(std::vector<std::string> const& command)
{
    std::vector<char*> argv;
    for (std::string const& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

ProcessRun Run(std::vector<std::string> const& command)
{
    resetPeakMemory();
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = Spawn(command);
    if (pid == 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    ProcessRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The runs of one side: fastest and median wall, median processor time,
// largest peak.
struct SideFigures
{
    std::vector<double> walls;
    std::vector<double> cpus;
    double peakMB = 0.0;

    void Add(ProcessRun const& r)
    {
        walls.push_back(r.seconds);
        cpus.push_back(r.cpuSeconds);
        peakMB = std::max(peakMB, r.peakMB);
    }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    }
    double WallMin() const { return walls.empty() ? 0.0 : *std::min_element(walls.begin(), walls.end()); }
    double WallMedian() const { return Median(walls); }
    double CpuMedian() const { return Median(cpus); }
};

constexpr int kRounds = 5;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string PathOf(std::string const& name)
{
    return Folder().filePath(QString::fromStdString(name)).toStdString();
}

// A ground truth of width x height, made once: four plasma fractals side by
// side (made at once), shapes with hard edges and text over them, then a
// slight blur.
std::string const& GroundTruth(int width, int height)
{
    static std::map<int, std::string> made;
    if (made.count(width))
        return made[width];
    std::string& path = made[width];
    int const w = width / 2, h = height / 2;
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i)
    {
        if (pid_t const pid = Spawn({kImageMagick, "-seed", std::to_string(11 + i), "-size",
                                     std::to_string(w) + "x" + std::to_string(h), "plasma:fractal",
                                     PathOf("part" + std::to_string(i) + ".ppm")}))
            pids.push_back(pid);
    }
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
    double const u = width / 100.0;
    auto n = [u](double v) { return std::to_string(int(v * u)); };
    std::string const gt = PathOf("truth" + std::to_string(width) + ".ppm");
    ProcessRun const r = Run({kImageMagick, "(", PathOf("part0.ppm"), PathOf("part1.ppm"), "+append", ")", "(",
                              PathOf("part2.ppm"), PathOf("part3.ppm"), "+append", ")", "-append", "-fill", "#20305a",
                              "-draw", "polygon " + n(8) + "," + n(6) + " " + n(40) + "," + n(12) + " " + n(22) + "," + n(44),
                              "-fill", "#e8dcc0", "-draw", "circle " + n(70) + "," + n(30) + " " + n(70) + "," + n(48),
                              "-stroke", "#101010", "-strokewidth", n(0.3), "-draw",
                              "line " + n(5) + "," + n(60) + " " + n(95) + "," + n(52), "-stroke", "none", "-fill",
                              "#f4f4f4", "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-pointsize", n(6), "-annotate", "+" + n(12) + "+" + n(58), "Amplon 3 EDGES",
                              "-blur", "0x0.7", gt});
    if (r.ok)
        path = gt;
    return path;
}

// The input of a case: the ground truth shrunk by factor with a box filter.
std::string Input(int width, int height, int factor)
{
    std::string const& gt = GroundTruth(width, height);
    std::string const in = PathOf("in" + std::to_string(width) + "x" + std::to_string(factor) + ".jpg");
    if (gt.empty() || !Run({kImageMagick, gt, "-filter", "Box", "-resize", std::to_string(100 / factor) + "%",
                            "-quality", std::to_string(kJpegQuality), in})
                          .ok)
        return {};
    return in;
}

double Psnr(cv::Mat const& a, cv::Mat const& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    diff.convertTo(diff, CV_64F);
    diff = diff.mul(diff);
    cv::Scalar const s = cv::sum(diff);
    double const mse = (s[0] + s[1] + s[2]) / (double(a.total()) * 3.0);
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// SSIM of the luma, Gaussian window of sigma 1.5 (11 x 11).
double Ssim(cv::Mat const& a, cv::Mat const& b)
{
    cv::Mat ga, gb;
    cv::cvtColor(a, ga, cv::COLOR_BGR2GRAY);
    cv::cvtColor(b, gb, cv::COLOR_BGR2GRAY);
    ga.convertTo(ga, CV_32F);
    gb.convertTo(gb, CV_32F);
    double const c1 = 6.5025, c2 = 58.5225;
    auto blur = [](cv::Mat const& m) {
        cv::Mat o;
        cv::GaussianBlur(m, o, cv::Size(11, 11), 1.5);
        return o;
    };
    cv::Mat const mu1 = blur(ga), mu2 = blur(gb);
    cv::Mat const mu11 = mu1.mul(mu1), mu22 = mu2.mul(mu2), mu12 = mu1.mul(mu2);
    cv::Mat const s11 = blur(ga.mul(ga)) - mu11, s22 = blur(gb.mul(gb)) - mu22, s12 = blur(ga.mul(gb)) - mu12;
    cv::Mat num = (2 * mu12 + c1).mul(2 * s12 + c2);
    cv::Mat den = (mu11 + mu22 + c1).mul(s11 + s22 + c2);
    cv::Mat map;
    cv::divide(num, den, map);
    return cv::mean(map)[0];
}

// The Amplon side's program, next to this one.
std::string EnlargeProgram;

struct Side
{
    char const* name;
    // Amplon's grain amount ("-1": the default); none: ImageMagick.
    char const* grain;
    // Amplon's output-sharpening method ("-1": the default).
    char const* outputSharpening;
};

constexpr Side kSides[] = {{"amplon", "-1", "-1"},
                           {"amplon_nograin", "0", "-1"},
                           {"amplon_plain", "0", "0"},
                           {"magick", nullptr, nullptr}};

// One case, factor and the output's size: every side in turn, kRounds times.
// The counters are per side (prefixed by its name), and the ratios of
// Amplon's fastest wall time and largest peak to ImageMagick's and to the
// output's size.
void BM_WholeEnlargement(benchmark::State& state)
{
    int const factor = int(state.range(0));
    int const width = int(state.range(1)), height = width * 2 / 3;
    std::string const in = Input(width, height, factor);
    if (in.empty())
    {
        state.SkipWithError("the fixture could not be made (ImageMagick)");
        return;
    }
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> outs;
    for (Side const& side : kSides)
    {
        std::string const out = PathOf(std::string(side.name) + ".jpg");
        outs.push_back(out);
        commands.push_back(side.grain ? std::vector<std::string>{EnlargeProgram, in, out, std::to_string(factor), side.grain,
                                                                           side.outputSharpening}
                                      : std::vector<std::string>{kImageMagick, in, "-filter", "Lanczos", "-resize",
                                                                 std::to_string(100 * factor) + "%", "-quality",
                                                                 std::to_string(kJpegQuality), out});
    }
    for (auto _ : state)
    {
        std::vector<SideFigures> figures(commands.size());
        for (int round = 0; round < kRounds; ++round)
            for (size_t i = 0; i < commands.size(); ++i)
            {
                ProcessRun const r = Run(commands[i]);
                if (!r.ok)
                {
                    state.SkipWithError("an enlargement failed");
                    return;
                }
                figures[i].Add(r);
            }
        state.SetIterationTime(figures[0].WallMin());
        cv::Mat const truth = cv::imread(GroundTruth(width, height), cv::IMREAD_COLOR);
        double const outputMB = double(width) * height * 3 / (1024.0 * 1024.0);
        for (size_t i = 0; i < commands.size(); ++i)
        {
            cv::Mat const result = cv::imread(outs[i], cv::IMREAD_COLOR);
            if (result.size() != truth.size())
            {
                state.SkipWithError("an output is not the ground truth's size");
                return;
            }
            std::string const name = kSides[i].name;
            state.counters[name + "_wall_min_s"] = figures[i].WallMin();
            state.counters[name + "_wall_median_s"] = figures[i].WallMedian();
            state.counters[name + "_cpu_median_s"] = figures[i].CpuMedian();
            state.counters[name + "_peak_MB"] = figures[i].peakMB;
            state.counters[name + "_psnr_dB"] = Psnr(truth, result);
            state.counters[name + "_ssim"] = Ssim(truth, result);
        }
        SideFigures const& amplon = figures[0];
        SideFigures const& magick = figures.back();
        state.counters["time_ratio"] = amplon.WallMin() / std::max(magick.WallMin(), 1e-9);
        state.counters["peak_per_output"] = amplon.peakMB / outputMB;
    }
}

void Cases(benchmark::internal::Benchmark* b)
{
    for (int width : {3000, 6000})
        for (int factor : {2, 4})
            b->Args({factor, width});
    b->ArgNames({"factor", "out_width"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    std::string const self = argv[0][0] == '/' ? argv[0] : std::string(get_current_dir_name()) + "/" + argv[0];
    EnlargeProgram = self.substr(0, self.rfind('/') + 1) + "amplon_enlarge_file";
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("AmplonBesideImageMagickLanczos", BM_WholeEnlargement)->Apply(Cases);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
