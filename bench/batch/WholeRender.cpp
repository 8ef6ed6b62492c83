// Whole renders as a user runs them, each one whole process, beside the peer
// tools in the same run: one 24-megapixel JPEG with a light edit (exposure
// +0.3, contrast 15, sharpening 40) at full size by batch mode, and the same
// with luminance noise reduction 60 beside it; ten of them in one batch; one
// 24-megapixel DNG to TIFF, and to PSD beside the peers' TIFFs (none of them
// writes PSD). Every case prints its wall time (the benchmark's time), its
// CPU time, the peak memory of the process and the load average at its
// start, and checks the files it wrote. A peer that is not installed is
// skipped with a message (scripts/install-deps installs them).
// BENCH_WHOLE_RENDER_FILES sets how many JPEGs the batch case renders (10);
// BENCH_LUMIVANE names another build of the program to measure.
#include "RawTestFiles.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

int batchFiles()
{
    static const int count = qEnvironmentVariableIsSet("BENCH_WHOLE_RENDER_FILES")
        ? qMax(1, qEnvironmentVariableIntValue("BENCH_WHOLE_RENDER_FILES"))
        : 10;
    return count;
}

struct Figures
{
    bool ran = false;
    int exitCode = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
};

// Runs one program to its end and takes its own figures from the kernel.
Figures runProcess(const QStringList& command, const QByteArray& home)
{
    std::vector<std::string> words;
    for (const QString& word : command)
        words.push_back(QFile::encodeName(word).toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + home.toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return figures;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return figures;
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.ran = WIFEXITED(status);
    figures.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakMB = double(usage.ru_maxrss) / 1024.0;
    return figures;
}

struct Inputs
{
    QTemporaryDir root;
    bool ready = false;

    QString path(const QString& name) const { return QDir(root.path()).filePath(name); }

    Inputs()
    {
        const QDir base(root.path());
        for (const char* folder : {"one", "many", "raw", "presets", "denoised", "home", "peer"})
            base.mkpath(folder);
        // One picture, copied under every name: the work per file is the same.
        const QString first = path("one/img0.jpg");
        if (QProcess::execute("convert", {"-size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                          "plasma:fractal", "-seed", "1", "-quality", "92", first})
            != 0)
            return;
        for (int i = 0; i < batchFiles(); ++i)
            if (!QFile::copy(first, path(QStringLiteral("many/img%1.jpg").arg(i))))
                return;
        RawTestFiles::RawFileSpec raw;
        raw.width = kWidth;
        raw.height = kHeight;
        raw.sample = [](int x, int y, int) { return uint16_t(200 + (x * 7 + y * 3) % 3000); };
        if (!RawTestFiles::writeRawFile(path("raw/sensor.dng"), raw))
            return;
        // The light edit, and the same with luminance noise reduction.
        auto writePreset = [this](const QString& file, const QByteArray& extra, const QByteArray& name) {
            QFile preset(path(file));
            return preset.open(QIODevice::WriteOnly)
                && preset.write("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                                "{\"layer0\": [[], {\"CFex\": 0.3, \"CFbc\": 15, \"CFdg\": 40, "
                                + extra + "\"SEna\": \"" + name + "\", \"SEca\": \"Bench\"}]}]")
                > 0;
        };
        if (!writePreset("presets/light.r1o", "", "Light")
            || !writePreset("denoised/light-nr.r1o", "\"CFds\": 60, ", "Light NR"))
            return;
        // The same light edit for RawTherapee; its sharpening amount runs
        // on another scale, so its default strength stands in.
        QFile profile(path("peer/light.pp3"));
        if (!profile.open(QIODevice::WriteOnly))
            return;
        profile.write("[Version]\nAppVersion=5.9\nVersion=346\n\n[Exposure]\nCompensation=0.3\nContrast=15\n\n"
                      "[Sharpening]\nEnabled=true\nMethod=usm\nRadius=0.5\nAmount=200\n");
        ready = true;
    }
};

Inputs& inputs()
{
    static Inputs instance;
    return instance;
}

QString freshFolder(const QString& name)
{
    QDir out(inputs().path(name));
    out.removeRecursively();
    QDir().mkpath(out.path());
    return out.path();
}

// The written files of a folder that have the input's full size.
int fullSizeFiles(const QString& folder)
{
    int count = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        if (file.suffix().compare("tif", Qt::CaseInsensitive) == 0
            || file.suffix().compare("tiff", Qt::CaseInsensitive) == 0) {
            // The whole file through libtiff: every strip or tile decodes.
            TIFF* tif = TIFFOpen(QFile::encodeName(file.filePath()).constData(), "r");
            if (!tif)
                continue;
            uint32_t w = 0, h = 0;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
            bool whole = w >= uint32_t(kWidth) - 64 && h >= uint32_t(kHeight) - 64;
            std::vector<char> buffer(size_t(TIFFIsTiled(tif) ? TIFFTileSize(tif) : TIFFStripSize(tif)));
            const uint32_t pieces = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
            for (uint32_t i = 0; whole && i < pieces; ++i)
                whole = (TIFFIsTiled(tif) ? TIFFReadEncodedTile(tif, i, buffer.data(), tmsize_t(buffer.size()))
                                          : TIFFReadEncodedStrip(tif, i, buffer.data(), tmsize_t(buffer.size())))
                    > 0;
            TIFFClose(tif);
            count += whole ? 1 : 0;
            continue;
        }
        QSize size = QImageReader(file.filePath()).size();
        if (file.suffix().compare("psd", Qt::CaseInsensitive) == 0) {
            // The header: signature, then height and width big-endian.
            QFile psd(file.filePath());
            const QByteArray head = psd.open(QIODevice::ReadOnly) ? psd.read(26) : QByteArray();
            const auto at = [&head](int i) { return uint32_t(uint8_t(head[i])) << 24 | uint32_t(uint8_t(head[i + 1])) << 16
                                                    | uint32_t(uint8_t(head[i + 2])) << 8 | uint8_t(head[i + 3]); };
            if (head.size() == 26 && head.startsWith("8BPS"))
                size = QSize(int(at(18)), int(at(14)));
        }
        // Raw developers may trim a few border pixels.
        if (size.width() >= kWidth - 64 && size.height() >= kHeight - 64)
            ++count;
    }
    return count;
}

void report(benchmark::State& state, const Figures& figures, double load)
{
    state.SetIterationTime(figures.wallSeconds);
    state.counters["cpu_s"] = figures.cpuSeconds;
    state.counters["peak_MB"] = figures.peakMB;
    // The machine may be shared: its load goes with every figure.
    state.counters["load"] = load;
}

// One measured run of command, which must write expected full-size files into output.
void measure(benchmark::State& state, const QStringList& command, const QString& output, int expected)
{
    if (!inputs().ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    if (QStandardPaths::findExecutable(command.first()).isEmpty() && !QFileInfo(command.first()).isExecutable()) {
        state.SkipWithError(QStringLiteral("%1 is not installed; this peer is skipped").arg(command.first())
                                .toLocal8Bit()
                                .constData());
        return;
    }
    for (auto _ : state) {
        freshFolder(output);
        // darktable keeps its configuration and cache under HOME as well.
        freshFolder("home");
        double load = 0;
        getloadavg(&load, 1);
        const Figures figures = runProcess(command, QFile::encodeName(inputs().path("home")));
        if (!figures.ran || figures.exitCode != 0) {
            state.SkipWithError(QStringLiteral("%1 failed (exit code %2)")
                                    .arg(command.first())
                                    .arg(figures.exitCode)
                                    .toLocal8Bit()
                                    .constData());
            return;
        }
        const int written = fullSizeFiles(inputs().path(output));
        if (written != expected) {
            state.SkipWithError(QStringLiteral("%1 wrote %2 full-size files of %3")
                                    .arg(command.first())
                                    .arg(written)
                                    .arg(expected)
                                    .toLocal8Bit()
                                    .constData());
            return;
        }
        report(state, figures, load);
    }
}

QStringList lumivane(const QString& input, const QString& format, const QString& presets = "presets")
{
#ifdef LV_LUMIVANE_PROGRAM
    QString program = LV_LUMIVANE_PROGRAM;
#else
    QString program = "lumivane";
#endif
    if (qEnvironmentVariableIsSet("BENCH_LUMIVANE"))
        program = qEnvironmentVariable("BENCH_LUMIVANE");
    return {program, "-no-ui",
            QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4")
                .arg(inputs().path(input), inputs().path(presets), inputs().path("out"), format)};
}

// darktable's own pipeline for the file (no edit of ours), at full size.
QStringList darktable(const QString& input, const QString& output, bool sixteenBitTiff, bool folder = false)
{
    QStringList command{"darktable-cli", input, output, "--width", "0", "--height", "0", "--hq", "true"};
    if (folder)
        command << "--out-ext" << "jpg";
    command << "--core" << "--configdir" << inputs().path("home/darktable") << "--library" << ":memory:";
    if (sixteenBitTiff)
        command << "--conf" << "plugins/imageio/format/tiff/bpp=16" << "--conf"
                << "plugins/imageio/format/tiff/compress=0";
    return command;
}

QStringList rawtherapee(const QString& input, const QStringList& format)
{
    return QStringList{"rawtherapee-cli", "-o", inputs().path("out"), "-p", inputs().path("peer/light.pp3")}
        + format + QStringList{"-Y", "-c", input};
}

// ---- One JPEG with the light edit.

void BM_OneJpeg_Lumivane(benchmark::State& state)
{
    measure(state, lumivane("one", "jpg"), "out", 1);
}

// The same edit with luminance noise reduction: compare with BM_OneJpeg_Lumivane.
void BM_OneJpegDenoised_Lumivane(benchmark::State& state)
{
    measure(state, lumivane("one", "jpg", "denoised"), "out", 1);
}

void BM_OneJpeg_Darktable(benchmark::State& state)
{
    measure(state, darktable(inputs().path("one/img0.jpg"), inputs().path("out/img0.jpg"), false), "out", 1);
}

void BM_OneJpeg_RawTherapee(benchmark::State& state)
{
    measure(state, rawtherapee(inputs().path("one/img0.jpg"), {"-j92"}), "out", 1);
}

// ---- Many JPEGs in one run.

void BM_ManyJpegs_Lumivane(benchmark::State& state)
{
    measure(state, lumivane("many", "jpg"), "out", batchFiles());
    state.counters["files"] = batchFiles();
}

void BM_ManyJpegs_Darktable(benchmark::State& state)
{
    measure(state, darktable(inputs().path("many"), inputs().path("out/$(FILE_NAME)"), false, true), "out",
            batchFiles());
    state.counters["files"] = batchFiles();
}

void BM_ManyJpegs_RawTherapee(benchmark::State& state)
{
    measure(state, rawtherapee(inputs().path("many"), {"-j92"}), "out", batchFiles());
    state.counters["files"] = batchFiles();
}

// ---- One DNG to TIFF. Batch mode writes 16-bit deflated TIFF; the peers
// write 16-bit uncompressed.

void BM_DngToTiff_Lumivane(benchmark::State& state)
{
    measure(state, lumivane("raw", "tif"), "out", 1);
}

void BM_DngToTiff_Darktable16(benchmark::State& state)
{
    measure(state, darktable(inputs().path("raw/sensor.dng"), inputs().path("out/sensor.tif"), true), "out", 1);
}

void BM_DngToTiff_RawTherapee16(benchmark::State& state)
{
    measure(state, rawtherapee(inputs().path("raw/sensor.dng"), {"-b16", "-t"}), "out", 1);
}

// The same DNG to a 16-bit layered PSD: compare with the TIFF rows.
void BM_DngToPsd_Lumivane(benchmark::State& state)
{
    measure(state, lumivane("raw", "psd"), "out", 1);
}

// dcraw_emu writes its TIFF beside the input.
void BM_DngToTiff_DcrawEmu16(benchmark::State& state)
{
    QFile::remove(inputs().path("raw/sensor.dng.tiff"));
    measure(state, {"dcraw_emu", "-T", "-6", "-Z", inputs().path("out/sensor.tiff"), inputs().path("raw/sensor.dng")},
            "out", 1);
}

} // namespace

#define WHOLE(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
WHOLE(BM_OneJpeg_Lumivane);
WHOLE(BM_OneJpegDenoised_Lumivane);
WHOLE(BM_OneJpeg_Darktable);
WHOLE(BM_OneJpeg_RawTherapee);
WHOLE(BM_ManyJpegs_Lumivane);
WHOLE(BM_ManyJpegs_Darktable);
WHOLE(BM_ManyJpegs_RawTherapee);
WHOLE(BM_DngToTiff_Lumivane);
WHOLE(BM_DngToPsd_Lumivane);
WHOLE(BM_DngToTiff_Darktable16);
WHOLE(BM_DngToTiff_RawTherapee16);
WHOLE(BM_DngToTiff_DcrawEmu16);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The peers' TIFFs carry private tags; what counts is that every strip reads.
    TIFFSetWarningHandler(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
