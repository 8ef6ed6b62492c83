// The memory of the program over one very large PNG, as a whole process: a
// 400-megapixel RGB file (BENCH_LARGE_PNG_MP sets another size; the reader
// takes up to 600) through batch mode to a JPEG, with a light edit
// (exposure +0.3, contrast 15, sharpening 40) and with none, and the window
// opened on its folder until its thumbnail and its preview are made (the
// disk cache holds both). Each case prints its wall time, the process's
// peak resident memory and, as the reference, the source's own decoded size
// (3 bytes a pixel); the goal is a peak of at most 2 GB for any input the
// reader takes, the window's below the batch's.
// BENCH_LUMIVANE names another build of the program to measure.
//
//     scripts/bench LargePngMemory
#include <benchmark/benchmark.h>
#include <png.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int megapixels()
{
    const int asked = qEnvironmentVariableIntValue("BENCH_LARGE_PNG_MP");
    return asked > 0 ? qMin(asked, 600) : 400;
}

// A square image of about the asked megapixels: smooth colour waves with a
// little noise, so that it compresses as a photograph's scan would, neither
// flat nor random.
bool writePng(const QString& path, int side)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(side) * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = int(noise >> 29) - 4;
            const double u = double(x) / side;
            const double v = double(y) / side;
            row[size_t(x) * 3] = png_byte(qBound(0, int(128 + 100 * std::sin(9 * u + 3 * v)) + jitter, 255));
            row[size_t(x) * 3 + 1] = png_byte(qBound(0, int(128 + 90 * std::cos(7 * v - 2 * u)) + jitter, 255));
            row[size_t(x) * 3 + 2] = png_byte(qBound(0, int(120 + 80 * std::sin(13 * u * v)) + jitter, 255));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

struct Inputs
{
    QTemporaryDir root;
    int side = 0;
    bool ready = false;

    QString path(const QString& name) const { return QDir(root.path()).filePath(name); }

    Inputs()
    {
        side = int(std::lround(std::sqrt(megapixels() * 1e6)));
        const QDir base(root.path());
        for (const char* folder : {"input", "light", "none"})
            base.mkpath(folder);
        const auto preset = [this](const QString& file, const QByteArray& values) {
            QFile out(path(file));
            return out.open(QIODevice::WriteOnly)
                && out.write("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                             "{\"layer0\": [[], {" + values + "}]}]")
                > 0;
        };
        ready = preset("light/light.r1o", "\"CFex\": 0.3, \"CFbc\": 15, \"CFdg\": 40, \"SEna\": \"Light\", \"SEca\": \"Bench\"")
            && preset("none/none.r1o", "\"SEna\": \"None\", \"SEca\": \"Bench\"")
            && writePng(path("input/large.png"), side);
    }
};

Inputs& inputs()
{
    static Inputs instance;
    return instance;
}

struct Figures
{
    int exitCode = -1;
    double wallSeconds = 0;
    double peakMB = 0;
};

QString programPath()
{
#ifdef LV_LUMIVANE_PROGRAM
    QString program = LV_LUMIVANE_PROGRAM;
#else
    QString program = "lumivane";
#endif
    if (qEnvironmentVariableIsSet("BENCH_LUMIVANE"))
        program = qEnvironmentVariable("BENCH_LUMIVANE");
    return program;
}

// The peak resident memory of a running process (VmHWM), in MB.
double peakOfProcess(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The program with arguments, in a fresh home of its own, its figures taken
// from the kernel. Without settled it runs to its end; with it, it is ended
// (SIGTERM) once settled answers true, polled every 200 ms for at most
// limitSeconds (exit code -2 when it never did), and its peak is the one
// it reached by then.
Figures runProgram(const QStringList& arguments, const QString& homeName,
                   const std::function<bool(const QString& home)>& settled = {}, int limitSeconds = 600)
{
    const QString home = inputs().path(homeName);
    QDir(home).removeRecursively();
    QDir().mkpath(home + "/.config/Lumivane Software");
    {
        // The GPU detection's test renders would run beside the work measured.
        QFile config(home + "/.config/Lumivane Software/lumivanex7.conf");
        if (config.open(QIODevice::WriteOnly))
            config.write("[GPUManager]\ndisableAutoDetect=true\n");
    }
    const std::string binary = QFile::encodeName(programPath()).toStdString();
    std::vector<std::string> args{binary};
    for (const QString& argument : arguments)
        args.push_back(QFile::encodeName(argument).toStdString());
    const std::string homePath = QFile::encodeName(home).toStdString();
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return figures;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        setenv("HOME", homePath.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    bool stopped = false;
    if (settled) {
        const auto limit = start + std::chrono::seconds(limitSeconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < limit && waitpid(child, &status, WNOHANG) == 0) {
            if (settled(home)) {
                stopped = true;
                break;
            }
            usleep(200000);
        }
        figures.peakMB = peakOfProcess(child);
        figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kill(child, SIGTERM);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return figures;
    if (!settled) {
        figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.peakMB = double(usage.ru_maxrss) / 1024.0;
        figures.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        figures.exitCode = stopped ? 0 : -2;
    }
    return figures;
}

// The program's batch run over the input with the presets of one folder.
Figures runBatch(const QString& presets, const QString& output)
{
    return runProgram({"-no-ui", QStringLiteral("-bulk=%1-=-%2-=-%3-=-jpg")
                                     .arg(inputs().path("input"), inputs().path(presets), output)},
                      "home-" + presets);
}

// Whether the window's disk cache holds the thumbnail and the preview of
// the picture: both were made, and the window is idle.
bool thumbnailAndPreviewMade(const QString& home)
{
    const QDir cache(home + "/.local/share/Lumivane Software/Lumivane X7/cache");
    return !cache.entryList({"* Thumb.dng"}, QDir::Files).isEmpty()
        && !cache.entryList({"* Preview.dng"}, QDir::Files).isEmpty();
}

void report(benchmark::State& state, const Figures& figures)
{
    state.SetIterationTime(figures.wallSeconds);
    const double sourceMB = double(inputs().side) * inputs().side * 3 / 1048576.0;
    state.counters["megapixels"] = double(inputs().side) * inputs().side / 1e6;
    state.counters["peak_MB"] = figures.peakMB;
    state.counters["source_MB"] = sourceMB;
    state.counters["peak_per_source"] = figures.peakMB / sourceMB;
    state.counters["within_2GB"] = figures.peakMB <= 2048 ? 1 : 0;
}

void measure(benchmark::State& state, const QString& presets)
{
    if (!inputs().ready) {
        state.SkipWithError("the input could not be made");
        return;
    }
    for (auto _ : state) {
        const QString output = inputs().path("out-" + presets);
        QDir(output).removeRecursively();
        QDir().mkpath(output);
        const Figures figures = runBatch(presets, output);
        const QStringList written = QDir(output).entryList({"*.jpg"}, QDir::Files);
        if (figures.exitCode != 0 || written.size() != 1) {
            state.SkipWithError(QStringLiteral("the batch ended with %1 and wrote %2 files")
                                    .arg(figures.exitCode)
                                    .arg(written.size())
                                    .toLocal8Bit()
                                    .constData());
            return;
        }
        QFile::remove(QDir(output).filePath(written.first()));
        report(state, figures);
    }
}

// The window on the input's folder, until its thumbnail and its preview
// are made and the window is idle.
void BM_LargePng_Window(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("the input could not be made");
        return;
    }
    for (auto _ : state) {
        const Figures figures = runProgram({inputs().path("input")}, "home-window", thumbnailAndPreviewMade);
        if (figures.exitCode != 0) {
            state.SkipWithError("the window did not make the thumbnail and the preview in time");
            return;
        }
        report(state, figures);
    }
}

void BM_LargePng_LightEdit(benchmark::State& state)
{
    measure(state, "light");
}

void BM_LargePng_NoEdit(benchmark::State& state)
{
    measure(state, "none");
}

}  // namespace

BENCHMARK(BM_LargePng_LightEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LargePng_NoEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LargePng_Window)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
