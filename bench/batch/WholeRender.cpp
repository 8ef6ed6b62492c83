// Whole renders as a user runs them, each one whole process, beside the peer
// tools in the same run: one 24-megapixel JPEG with a light edit (exposure
// +0.3, contrast 15, sharpening 40) at full size by batch mode, and the same
// with luminance noise reduction 60 beside it; ten of them in one batch.
// The raw job develops 24-megapixel DNGs as cameras' converters write them,
// made at the start from a photograph (PhotographDng.h): 16-bit samples
// stored plainly and in lossless JPEG tiles, in a 12- and a 14-bit range,
// each to a 16-bit TIFF with a neutral preset, in turns with rawtherapee-cli
// and dcraw_emu (ours, theirs, ours, theirs: the machine's load falls alike
// on all) after a first run of each in the home they share, and the plainly
// stored 12-bit one to PSD and through darktable.
// The scaling rows take the same jobs to 6, 24 and 96 megapixels: the
// plainly stored 12-bit DNG to 16-bit TIFF on 1, 4 and all of the machine's
// cores (every program of a turn held to the same processors), in turns with
// rawtherapee-cli and dcraw_emu, and the JPEG light edit in turns with
// `vips copy` and `djpeg | cjpeg`, the decode and encode alone. Each prints
// the peers' times, processor times and peak memories beside ours, and the
// ratios; BENCH_WHOLE_RENDER_SCALES picks sizes ("6,24,96"),
// BENCH_WHOLE_RENDER_TURNS their number of turns (5).
// Every case prints its wall time (the benchmark's time), its CPU time, the
// peak memory of the process and the load average at its start, and checks
// the files it wrote. A peer that is not installed is skipped with a message
// (scripts/install-deps installs them).
// BENCH_WHOLE_RENDER_FILES sets how many JPEGs the batch case renders (10);
// BENCH_LUMIVANE names another build of the program to measure;
// BENCH_WHOLE_RENDER_INPUTS a folder that keeps the inputs made.
#include "PhotographDng.h"
#include "SamplePhotographs.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The largest peak resident memory (VmHWM) of pid and its descendants, in MB.
double largestPeakMB(pid_t pid)
{
    double peak = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024.0;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    while (children >> child)
        peak = std::max(peak, largestPeakMB(child));
    return peak;
}

// Runs one program to its end and takes its own figures from the kernel
// (a pipeline's through its shell: the children it waited for count).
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
    // The kernel's own peak of a child counts the memory of the process
    // that spawned it (this one, holding the pictures it made): the peak
    // is read off each process of the run as it goes, the largest kept.
    double polledPeakMB = 0;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done != 0)
            return figures;
        polledPeakMB = std::max(polledPeakMB, largestPeakMB(pid));
        usleep(5000);
    }
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.ran = WIFEXITED(status);
    figures.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakMB = polledPeakMB > 0 ? polledPeakMB : double(usage.ru_maxrss) / 1024.0;
    return figures;
}

struct Inputs
{
    QTemporaryDir scratch;
    // BENCH_WHOLE_RENDER_INPUTS keeps the inputs in a folder of one's own,
    // to develop them again by hand (to compare pixels, say).
    QString root = qEnvironmentVariableIsSet("BENCH_WHOLE_RENDER_INPUTS")
        ? qEnvironmentVariable("BENCH_WHOLE_RENDER_INPUTS")
        : scratch.path();
    bool ready = false;

    QString path(const QString& name) const { return QDir(root).filePath(name); }

    Inputs()
    {
        const QDir base(root);
        for (const char* folder : {"one", "many", "presets", "denoised", "neutral", "home", "peer"})
            base.mkpath(folder);
        // One picture, copied under every name: the work per file is the same.
        const QString first = path("one/img0.jpg");
        if (QProcess::execute("convert", {"-size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                          "plasma:fractal", "-seed", "1", "-quality", "92", first})
            != 0)
            return;
        for (int i = 0; i < batchFiles(); ++i) {
            const QString copy = path(QStringLiteral("many/img%1.jpg").arg(i));
            // A kept folder holds the copies of an earlier run.
            QFile::remove(copy);
            if (!QFile::copy(first, copy))
                return;
        }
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
        // No edit at all, for the raw job.
        QFile neutral(path("neutral/neutral.r1o"));
        if (!neutral.open(QIODevice::WriteOnly)
            || neutral.write("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                             "{\"layer0\": [[], {\"SEna\": \"Neutral\", \"SEca\": \"Bench\"}]}]")
                <= 0)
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

// The DNGs of the raw job, each alone in its folder raw/<name>.
struct RawLayout
{
    const char* name;
    uint32_t whiteLevel;
    bool losslessJpeg;
};
const RawLayout kRawLayouts[] = {
    {"plain12", 4095, false},
    {"plain14", 16383, false},
    {"ljpeg12", 4095, true},
    {"ljpeg14", 16383, true},
};
constexpr const char* kRawPhotograph = "coffee.png";

// The folder of layout's DNG, made on first use; empty when it cannot be.
QString rawFolder(const RawLayout& layout)
{
    static std::map<std::string, QString> made;
    const auto found = made.find(layout.name);
    if (found != made.end())
        return found->second;
    QString folder = QStringLiteral("raw/%1").arg(QLatin1String(layout.name));
    PhotographDngSpec spec;
    spec.photograph = photographPath(kRawPhotograph);
    spec.width = kWidth;
    spec.height = kHeight;
    spec.whiteLevel = layout.whiteLevel;
    spec.losslessJpeg = layout.losslessJpeg;
    if (!photographExists(kRawPhotograph) || !QDir().mkpath(inputs().path(folder))
        || !writePhotographDng(inputs().path(folder + "/" + layout.name + ".dng"), spec))
        folder.clear();
    made[layout.name] = folder;
    return folder;
}

QString dngOf(const RawLayout& layout)
{
    return inputs().path(rawFolder(layout) + "/" + layout.name + ".dng");
}

QString freshFolder(const QString& name)
{
    QDir out(inputs().path(name));
    out.removeRecursively();
    QDir().mkpath(out.path());
    return out.path();
}

// The written files of a folder that have the input's full size.
int fullSizeFiles(const QString& folder, int width = kWidth, int height = kHeight)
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
            bool whole = w >= uint32_t(width) - 64 && h >= uint32_t(height) - 64;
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
        if (size.width() >= width - 64 && size.height() >= height - 64)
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

// ---- The raw job: DNGs to 16-bit TIFF, in turns with the peers. Batch mode
// writes deflated TIFF; the peers write uncompressed.

struct Turn
{
    const char* name;
    QStringList command;
    int expected;
};

// Runs each program once, one after another; false (with the reason in the
// state) when one fails or writes other than a full-size file.
bool runTurns(benchmark::State& state, const std::vector<Turn>& turns, std::vector<Figures>& figures,
              std::vector<double>& loads, QSize size = QSize(kWidth, kHeight))
{
    figures.clear();
    loads.clear();
    for (const Turn& turn : turns) {
        freshFolder("out");
        double load = 0;
        getloadavg(&load, 1);
        const Figures f = runProcess(turn.command, QFile::encodeName(inputs().path("home-turns")));
        const int written
            = f.ran && f.exitCode == 0 ? fullSizeFiles(inputs().path("out"), size.width(), size.height()) : -1;
        if (written != turn.expected) {
            state.SkipWithError(QStringLiteral("%1 failed (exit code %2, %3 full-size files of %4)")
                                    .arg(turn.name)
                                    .arg(f.exitCode)
                                    .arg(written)
                                    .arg(turn.expected)
                                    .toLocal8Bit()
                                    .constData());
            return false;
        }
        figures.push_back(f);
        loads.push_back(load);
    }
    return true;
}

bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty() || QFileInfo(program).isExecutable();
}

void BM_DngToTiffInTurns(benchmark::State& state, const RawLayout& layout)
{
    if (!inputs().ready || rawFolder(layout).isEmpty()) {
        state.SkipWithError(inputs().ready && !photographExists(kRawPhotograph)
                                ? photographMissing(kRawPhotograph).c_str()
                                : "the inputs could not be made");
        return;
    }
    std::vector<Turn> turns{{"lumivane", lumivane(rawFolder(layout), "tif", "neutral"), 1}};
    QStringList missing;
    // Each peer develops with its own defaults (RawTherapee's neutral
    // profile, dcraw_emu's AHD), as its user gets it.
    if (installed("rawtherapee-cli"))
        turns.push_back({"rawtherapee-cli",
                         {"rawtherapee-cli", "-o", inputs().path("out"), "-t", "-b16", "-Y", "-c", dngOf(layout)},
                         1});
    else
        missing << "rawtherapee-cli";
    if (installed("dcraw_emu"))
        turns.push_back({"dcraw_emu", {"dcraw_emu", "-T", "-6", "-Z", inputs().path("out/dcraw.tiff"), dngOf(layout)}, 1});
    else
        missing << "dcraw_emu";
    if (!missing.isEmpty())
        state.SetLabel(QStringLiteral("%1 not installed").arg(missing.join(", ")).toStdString());
    std::vector<Figures> figures;
    std::vector<double> loads;
    // A user's runs after the first: every program has run once in the home
    // the turns share, and made what it keeps there (settings, caches).
    freshFolder("home-turns");
    if (!runTurns(state, turns, figures, loads))
        return;
    for (auto _ : state) {
        if (!runTurns(state, turns, figures, loads))
            return;
        report(state, figures[0], loads[0]);
        for (size_t i = 1; i < turns.size(); ++i) {
            const std::string peer = turns[i].name == std::string("dcraw_emu") ? "dcraw" : "rt";
            state.counters[peer + "_s"] = figures[i].wallSeconds;
            state.counters[peer + "_cpu_s"] = figures[i].cpuSeconds;
            state.counters[peer + "_MB"] = figures[i].peakMB;
            state.counters[peer + "_load"] = loads[i];
            // Ours over the peer's, each turn on its own: the load of the moment
            // falls on both.
            state.counters["vs_" + peer] = figures[0].wallSeconds / figures[i].wallSeconds;
        }
    }
}

// The plainly stored 12-bit DNG to a 16-bit layered PSD: compare with its
// TIFF row (none of the peers writes PSD).
void BM_DngToPsd_Lumivane(benchmark::State& state)
{
    const QString folder = rawFolder(kRawLayouts[0]);
    if (folder.isEmpty()) {
        state.SkipWithError("the DNG could not be made");
        return;
    }
    measure(state, lumivane(folder, "psd", "neutral"), "out", 1);
}

// darktable's own development of the same DNG to 16-bit TIFF, too slow to
// take turns with.
void BM_DngToTiff_Darktable16(benchmark::State& state)
{
    if (rawFolder(kRawLayouts[0]).isEmpty()) {
        state.SkipWithError("the DNG could not be made");
        return;
    }
    measure(state, darktable(dngOf(kRawLayouts[0]), inputs().path("out/plain12.tif"), true), "out", 1);
}


// ---- The same jobs at 6, 24 and 96 megapixels, and on 1, 4 and all cores.

struct Scale
{
    int megapixels;
    int width;
    int height;
};
const Scale kScales[] = {{6, 3000, 2000}, {24, 6000, 4000}, {96, 12000, 8000}};

bool scaleWanted(const Scale& scale)
{
    const QString asked = qEnvironmentVariable("BENCH_WHOLE_RENDER_SCALES");
    return asked.isEmpty() || asked.split(',').contains(QString::number(scale.megapixels));
}

int machineCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// command held to the first cores of the processors this process may use.
QStringList onCores(int cores, const QStringList& command)
{
    if (cores >= machineCores())
        return command;
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    QStringList chosen;
    for (int cpu = 0; cpu < CPU_SETSIZE && chosen.size() < cores; ++cpu)
        if (CPU_ISSET(cpu, &set))
            chosen << QString::number(cpu);
    return QStringList{"taskset", "-c", chosen.join(',')} + command;
}

// The scale's inputs, each alone in its folder under "scaled/": a JPEG made
// as the 24-megapixel one is, and the plainly stored 12-bit DNG.
QString scaledJpegFolder(const Scale& scale)
{
    static std::map<int, QString> made;
    const auto found = made.find(scale.megapixels);
    if (found != made.end())
        return found->second;
    QString folder = QStringLiteral("scaled/jpeg%1").arg(scale.megapixels);
    const QString file = inputs().path(folder + "/img.jpg");
    // ImageMagick's policy stops at 128 megapixels: larger ones are the
    // 24-megapixel picture laid out again and again, mirrored so that no
    // seam shows.
    const bool large = scale.megapixels > 24;
    const QString partFile = large ? inputs().path(folder + "/part.jpg") : file;
    const QSize part = large ? QSize(kWidth, kHeight) : QSize(scale.width, scale.height);
    bool good = inputs().ready && QDir().mkpath(inputs().path(folder))
        && QProcess::execute("convert", {"-size", QStringLiteral("%1x%2").arg(part.width()).arg(part.height()),
                                         "plasma:fractal", "-seed", "1", "-quality", "92", partFile})
            == 0;
    if (good && large) {
        const QImage piece(partFile);
        QImage whole(scale.width, scale.height, QImage::Format_RGB888);
        for (int y = 0; good && y < scale.height; y += piece.height())
            for (int x = 0; x < scale.width; x += piece.width()) {
                const bool flipX = (x / piece.width()) % 2 == 1;
                const bool flipY = (y / piece.height()) % 2 == 1;
                const QImage tile = piece.mirrored(flipX, flipY).convertToFormat(QImage::Format_RGB888);
                for (int row = 0; row < tile.height() && y + row < scale.height; ++row)
                    std::memcpy(whole.scanLine(y + row) + size_t(x) * 3, tile.constScanLine(row),
                                size_t(std::min(tile.width(), scale.width - x)) * 3);
            }
        good = !piece.isNull() && whole.save(file, "JPEG", 92) && QFile::remove(partFile);
    }
    if (!good)
        folder.clear();
    made[scale.megapixels] = folder;
    return folder;
}

QString scaledDngFolder(const Scale& scale)
{
    static std::map<int, QString> made;
    const auto found = made.find(scale.megapixels);
    if (found != made.end())
        return found->second;
    QString folder = QStringLiteral("scaled/dng%1").arg(scale.megapixels);
    PhotographDngSpec spec;
    spec.photograph = photographPath(kRawPhotograph);
    spec.width = scale.width;
    spec.height = scale.height;
    spec.whiteLevel = 4095;
    spec.enlargement = scale.megapixels > 24 ? 2 : 1;
    if (!inputs().ready || !photographExists(kRawPhotograph) || !QDir().mkpath(inputs().path(folder))
        || !writePhotographDng(inputs().path(folder + "/raw.dng"), spec))
        folder.clear();
    made[scale.megapixels] = folder;
    return folder;
}

// Each turn's figures as counters: the first is ours, each peer's under its
// prefix, with ours over the peer's in wall and processor time.
void reportTurns(benchmark::State& state, const std::vector<Turn>& turns, const std::vector<Figures>& figures,
                 const std::vector<double>& loads, const std::vector<std::string>& prefixes)
{
    report(state, figures[0], loads[0]);
    for (size_t i = 1; i < turns.size(); ++i) {
        const std::string& peer = prefixes[i];
        state.counters[peer + "_s"] = figures[i].wallSeconds;
        state.counters[peer + "_cpu_s"] = figures[i].cpuSeconds;
        state.counters[peer + "_MB"] = figures[i].peakMB;
        state.counters["vs_" + peer] = figures[0].wallSeconds / figures[i].wallSeconds;
        state.counters["cpu_vs_" + peer] = figures[0].cpuSeconds / std::max(1e-6, figures[i].cpuSeconds);
    }
}

void BM_DngScaling(benchmark::State& state, Scale scale, int cores)
{
    const QString folder = scaledDngFolder(scale);
    if (folder.isEmpty()) {
        state.SkipWithError(photographExists(kRawPhotograph) ? "the DNG could not be made"
                                                             : photographMissing(kRawPhotograph).c_str());
        return;
    }
    const QString dng = inputs().path(folder + "/raw.dng");
    std::vector<Turn> turns{{"lumivane", onCores(cores, lumivane(folder, "tif", "neutral")), 1}};
    std::vector<std::string> prefixes{"ours"};
    QStringList missing;
    if (installed("rawtherapee-cli")) {
        turns.push_back({"rawtherapee-cli",
                         onCores(cores, {"rawtherapee-cli", "-o", inputs().path("out"), "-t", "-b16", "-Y", "-c", dng}),
                         1});
        prefixes.push_back("rt");
    } else {
        missing << "rawtherapee-cli";
    }
    if (installed("dcraw_emu")) {
        turns.push_back(
            {"dcraw_emu", onCores(cores, {"dcraw_emu", "-T", "-6", "-Z", inputs().path("out/dcraw.tiff"), dng}), 1});
        prefixes.push_back("dcraw");
    } else {
        missing << "dcraw_emu";
    }
    if (!missing.isEmpty())
        state.SetLabel(QStringLiteral("%1 not installed").arg(missing.join(", ")).toStdString());
    std::vector<Figures> figures;
    std::vector<double> loads;
    freshFolder("home-turns");
    const QSize size(scale.width, scale.height);
    if (!runTurns(state, turns, figures, loads, size))
        return;
    for (auto _ : state) {
        if (!runTurns(state, turns, figures, loads, size))
            return;
        reportTurns(state, turns, figures, loads, prefixes);
    }
    state.counters["MP"] = scale.megapixels;
    state.counters["cores"] = std::min(cores, machineCores());
}

void BM_JpegLightEditScaling(benchmark::State& state, Scale scale)
{
    const QString folder = scaledJpegFolder(scale);
    if (folder.isEmpty()) {
        state.SkipWithError("the JPEG could not be made");
        return;
    }
    const QString jpeg = inputs().path(folder + "/img.jpg");
    const QString out = inputs().path("out/img.jpg");
    // Batch mode writes quality 100; the peers are asked for the same.
    std::vector<Turn> turns{{"lumivane", lumivane(folder, "jpg"), 1}};
    std::vector<std::string> prefixes{"ours"};
    QStringList missing;
    if (installed("vips")) {
        turns.push_back({"vips", {"vips", "copy", jpeg, out + "[Q=100]"}, 1});
        prefixes.push_back("vips");
    } else {
        missing << "vips";
    }
    if (installed("djpeg") && installed("cjpeg")) {
        turns.push_back({"djpeg | cjpeg",
                         {"sh", "-c", "djpeg \"$1\" | cjpeg -quality 100 > \"$2\"", "sh", jpeg, out}, 1});
        prefixes.push_back("djpeg_cjpeg");
    } else {
        missing << "djpeg, cjpeg";
    }
    if (!missing.isEmpty())
        state.SetLabel(QStringLiteral("%1 not installed").arg(missing.join(", ")).toStdString());
    std::vector<Figures> figures;
    std::vector<double> loads;
    freshFolder("home-turns");
    const QSize size(scale.width, scale.height);
    if (!runTurns(state, turns, figures, loads, size))
        return;
    for (auto _ : state) {
        if (!runTurns(state, turns, figures, loads, size))
            return;
        reportTurns(state, turns, figures, loads, prefixes);
    }
    state.counters["MP"] = scale.megapixels;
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
WHOLE(BM_DngToPsd_Lumivane);
WHOLE(BM_DngToTiff_Darktable16);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The peers' TIFFs carry private tags; what counts is that every strip reads.
    TIFFSetWarningHandler(nullptr);
    // Seven turns each, for medians that one busy moment does not move.
    for (const RawLayout& layout : kRawLayouts)
        benchmark::RegisterBenchmark((std::string("BM_DngToTiffInTurns/") + layout.name).c_str(), BM_DngToTiffInTurns,
                                     layout)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    // Five turns each unless asked; the largest take a minute a turn on one core.
    const int turns = qEnvironmentVariableIsSet("BENCH_WHOLE_RENDER_TURNS")
        ? qMax(1, qEnvironmentVariableIntValue("BENCH_WHOLE_RENDER_TURNS"))
        : 5;
    for (const Scale& scale : kScales) {
        if (!scaleWanted(scale))
            continue;
        std::vector<int> coreCounts;
        for (const int cores : {1, 4, machineCores()})
            if (cores <= machineCores() && std::find(coreCounts.begin(), coreCounts.end(), cores) == coreCounts.end())
                coreCounts.push_back(cores);
        for (const int cores : coreCounts) {
            const std::string name = "BM_DngScaling/" + std::to_string(scale.megapixels) + "MP/"
                + (cores == machineCores() ? std::string("all") : std::to_string(cores)) + "cores";
            benchmark::RegisterBenchmark(name.c_str(), BM_DngScaling, scale, cores)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(turns)
                ->ReportAggregatesOnly(true);
        }
        benchmark::RegisterBenchmark(("BM_JpegLightEditScaling/" + std::to_string(scale.megapixels) + "MP").c_str(),
                                     BM_JpegLightEditScaling, scale)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(turns)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
