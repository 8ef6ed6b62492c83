// The whole enlargement as a user runs it, file to file (read, enlarge,
// write a JPEG), beside ImageMagick's Lanczos (convert -filter Lanczos
// -resize) in the same run, 2x and 4x to 6- and 24-megapixel outputs. Each
// side is a process of its own, timed from start to end; the sides take
// turns (Amplon, Amplon without grain, Amplon without grain or output
// sharpening, ImageMagick, five rounds), so that a
// changing machine load falls on all of them alike. Reported per side: the
// fastest and the median wall time, the median processor time (user and
// system) and the largest peak resident memory, from the kernel (wait4).
// Quality: ground truths shrunk by a box filter and enlarged back, PSNR over
// RGB and SSIM on luma against the ground truth. The ground truths are made
// by ImageMagick at the timed sizes (plasma fractals with drawn edges and
// text, slightly blurred like a lens), and are four photographs
// (SamplePhotographs.h; their sides cut to multiples of 4) in rows of
// quality alone, per photograph and their mean. Both sides write
// JPEGs of quality 95 with the colour at full resolution (4:4:4, which
// ImageMagick chooses itself from quality 90 up), so that neither loses
// more to its encoder than the other.
// Goals at 24 MP out: at most 1.5 times ImageMagick's time, peak memory
// under three times the output's size (its 8-bit RGB samples, 72 MB at 24
// MP, so 216 MB), PSNR and SSIM at least ImageMagick's, there and in the
// photographs' mean.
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
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcessRun.h"
#include "ScratchFolder.h"
#include "PeakMemory.h"
#include "SamplePhotographs.h"

namespace
{

constexpr char const* kImageMagick = "/usr/bin/convert-im6.q16";
constexpr int kJpegQuality = 95;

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
        if (pid_t const pid = SpawnProcess({kImageMagick, "-seed", std::to_string(11 + i), "-size",
                                     std::to_string(w) + "x" + std::to_string(h), "plasma:fractal",
                                     PathOf("part" + std::to_string(i) + ".ppm")}))
            pids.push_back(pid);
    }
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
    double const u = width / 100.0;
    auto n = [u](double v) { return std::to_string(int(v * u)); };
    std::string const gt = PathOf("truth" + std::to_string(width) + ".ppm");
    ProcessRun const r = RunProcess({kImageMagick, "(", PathOf("part0.ppm"), PathOf("part1.ppm"), "+append", ")", "(",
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

// The input of a case: a ground truth shrunk by factor with a box filter,
// written as name; empty when it could not be made.
std::string Shrunk(std::string const& truth, std::string const& name, int factor)
{
    std::string const in = PathOf(name);
    if (truth.empty() || !RunProcess({kImageMagick, truth, "-filter", "Box", "-resize", std::to_string(100 / factor) + "%",
                               "-quality", std::to_string(kJpegQuality), in})
                             .ok)
        return {};
    return in;
}

std::string Input(int width, int height, int factor)
{
    return Shrunk(GroundTruth(width, height), "in" + std::to_string(width) + "x" + std::to_string(factor) + ".jpg",
                  factor);
}

// A photograph as a ground truth, made once: its sides cut down to
// multiples of 4 (from the right and the bottom), so that both factors
// shrink it to whole pixels; alpha dropped. Empty when it cannot be read.
std::string const& PhotoTruth(int index)
{
    static std::map<int, std::string> made;
    if (made.count(index))
        return made[index];
    std::string& path = made[index];
    cv::Mat const photo =
        samplePhotographExists(index) ? cv::imread(samplePhotographPath(index), cv::IMREAD_COLOR) : cv::Mat();
    int const w = photo.cols & ~3, h = photo.rows & ~3;
    std::string const truth = PathOf("photo" + std::to_string(index) + ".ppm");
    if (w > 0 && h > 0 && cv::imwrite(truth, photo(cv::Rect(0, 0, w, h))))
        path = truth;
    return path;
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
constexpr int kSideCount = int(sizeof(kSides) / sizeof(kSides[0]));

// Each side's command enlarging in by factor, and the file it writes.
struct SideCommand
{
    std::vector<std::string> command;
    std::string out;
};

std::vector<SideCommand> SideCommands(std::string const& in, int factor)
{
    std::vector<SideCommand> commands;
    for (Side const& side : kSides)
    {
        std::string const out = PathOf(std::string(side.name) + ".jpg");
        commands.push_back({side.grain ? std::vector<std::string>{EnlargeProgram, in, out, std::to_string(factor),
                                                                  side.grain, side.outputSharpening}
                                       : std::vector<std::string>{kImageMagick, in, "-filter", "Lanczos", "-resize",
                                                                  std::to_string(100 * factor) + "%", "-quality",
                                                                  std::to_string(kJpegQuality), out},
                            out});
    }
    return commands;
}

// PSNR and SSIM of every side against a ground truth; empty when a side
// failed or wrote an image of another size.
struct Quality
{
    std::vector<double> psnr;
    std::vector<double> ssim;
};

Quality Score(cv::Mat const& truth, std::vector<SideCommand> const& commands)
{
    Quality q;
    for (SideCommand const& c : commands)
    {
        cv::Mat const result = cv::imread(c.out, cv::IMREAD_COLOR);
        if (result.size() != truth.size())
            return {};
        q.psnr.push_back(Psnr(truth, result));
        q.ssim.push_back(Ssim(truth, result));
    }
    return q;
}

void ReportQuality(benchmark::State& state, Quality const& q)
{
    for (int i = 0; i < kSideCount; ++i)
    {
        std::string const name = kSides[i].name;
        state.counters[name + "_psnr_dB"] = q.psnr[size_t(i)];
        state.counters[name + "_ssim"] = q.ssim[size_t(i)];
    }
}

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
    std::vector<SideCommand> const commands = SideCommands(in, factor);
    for (auto _ : state)
    {
        std::vector<SideFigures> figures(commands.size());
        for (int round = 0; round < kRounds; ++round)
            for (size_t i = 0; i < commands.size(); ++i)
            {
                ProcessRun const r = RunProcess(commands[i].command);
                if (!r.ok)
                {
                    state.SkipWithError("an enlargement failed");
                    return;
                }
                figures[i].Add(r);
            }
        state.SetIterationTime(figures[0].WallMin());
        Quality const q = Score(cv::imread(GroundTruth(width, height), cv::IMREAD_COLOR), commands);
        if (q.psnr.empty())
        {
            state.SkipWithError("an output is not the ground truth's size");
            return;
        }
        ReportQuality(state, q);
        double const outputMB = double(width) * height * 3 / (1024.0 * 1024.0);
        for (size_t i = 0; i < commands.size(); ++i)
        {
            std::string const name = kSides[i].name;
            state.counters[name + "_wall_min_s"] = figures[i].WallMin();
            state.counters[name + "_wall_median_s"] = figures[i].WallMedian();
            state.counters[name + "_cpu_median_s"] = figures[i].CpuMedian();
            state.counters[name + "_peak_MB"] = figures[i].peakMB;
        }
        SideFigures const& amplon = figures[0];
        SideFigures const& magick = figures.back();
        state.counters["time_ratio"] = amplon.WallMin() / std::max(magick.WallMin(), 1e-9);
        state.counters["peak_per_output"] = amplon.peakMB / outputMB;
    }
}

// One photograph's quality at factor, every side once (the enlargements
// are the same each run), made once; empty when it cannot be had.
Quality const& PhotoQuality(int factor, int index)
{
    static std::map<std::pair<int, int>, Quality> made;
    auto const key = std::make_pair(factor, index);
    if (made.count(key))
        return made[key];
    Quality& q = made[key];
    std::string const& truth = PhotoTruth(index);
    std::string const in = Shrunk(truth, "photo" + std::to_string(index) + "x" + std::to_string(factor) + ".jpg", factor);
    if (in.empty())
        return q;
    std::vector<SideCommand> const commands = SideCommands(in, factor);
    for (SideCommand const& c : commands)
        if (!RunProcess(c.command).ok)
            return q;
    q = Score(cv::imread(truth, cv::IMREAD_COLOR), commands);
    return q;
}

// Quality on a photograph (photo 0 to kSamplePhotographCount - 1), or the
// mean over all of them (photo kSamplePhotographCount), at factor.
void BM_PhotoQuality(benchmark::State& state)
{
    int const factor = int(state.range(0));
    int const photo = int(state.range(1));
    bool const mean = photo == kSamplePhotographCount;
    Quality total;
    total.psnr.assign(size_t(kSideCount), 0.0);
    total.ssim.assign(size_t(kSideCount), 0.0);
    for (auto _ : state)
    {
        for (int index = mean ? 0 : photo; index <= (mean ? kSamplePhotographCount - 1 : photo); ++index)
        {
            if (PhotoTruth(index).empty())
            {
                state.SkipWithError(samplePhotographMissing(index).c_str());
                return;
            }
            Quality const& q = PhotoQuality(factor, index);
            if (q.psnr.empty())
            {
                state.SkipWithError("an enlargement failed or is not the photograph's size");
                return;
            }
            for (size_t i = 0; i < size_t(kSideCount); ++i)
            {
                total.psnr[i] += q.psnr[i];
                total.ssim[i] += q.ssim[i];
            }
        }
    }
    double const n = mean ? kSamplePhotographCount : 1;
    for (size_t i = 0; i < size_t(kSideCount); ++i)
    {
        total.psnr[i] /= n;
        total.ssim[i] /= n;
    }
    state.SetLabel(mean ? "mean" : kSamplePhotographs[photo]);
    ReportQuality(state, total);
}

void PhotoCases(benchmark::internal::Benchmark* b)
{
    for (int factor : {2, 4})
        for (int photo = 0; photo <= kSamplePhotographCount; ++photo)
            b->Args({factor, photo});
    b->ArgNames({"factor", "photo"})->Iterations(1)->Unit(benchmark::kMillisecond);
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
    benchmark::RegisterBenchmark("AmplonBesideImageMagickLanczosOnPhotographs", BM_PhotoQuality)->Apply(PhotoCases);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
