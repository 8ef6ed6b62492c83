// Batch mode as a user runs it: the whole program renders 24-megapixel JPEGs
// with one preset (+1 EV) into JPEG files, beside ImageMagick doubling the same
// files' values and writing JPEGs; and a 24-megapixel DNG into a 16-bit file,
// beside LibRaw developing it and libtiff writing a 16-bit TIFF. All in one run.
// The peak memory of the program rendering the DNG with four edits in one
// run, beside its peak for each edit in a run of its own (goal: the four
// within 1 GB). BENCH_BATCH_IMAGES sets how many JPEGs (100 unless set).
#include "RawTestFiles.h"

#include <benchmark/benchmark.h>
#include <libraw/libraw.h>
#include <tiffio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Drives four kinds of work over one shared set of generated pictures and compares them: the
// program's batch mode run as a child process, an external converter, LibRaw called in this
// process, and measurements of peak memory. The pictures and presets are built on the first
// request, and each benchmark asks for them before its timing loop, so making them is never timed.
// Program runs count as successful only on exit code zero and the exact number of output files.
// Output folders are reused by name and emptied before each run, so runs have to follow one
// another.
extern char** environ;

namespace {

// Edits of one raw in one batch: noise reduction, manual lens corrections,
// every lens family off, exposure alone.
const char* const kFourEdits[] = {
    R"("CFds": 60, "CFdd": 40, "CFdc": 50, "SEna": "NR")",
    R"("LCep": 3, "LMdb": 30, "LCev": 3, "LMvc": 60, "SEna": "Lens")",
    R"("LCep": 0, "LCec": 0, "LCev": 0, "CFex": 0.5, "SEna": "Off")",
    R"("CFex": -0.5, "SEna": "Plain")",
};

// An unparsable value or 0 gives one image, since the conversion yields 0 and the lower bound
// lifts it to 1. The count is read once and kept, so the number of files made, the number expected
// and the reported counter agree.
int imageCount()
{
    static const int count = qEnvironmentVariableIsSet("BENCH_BATCH_IMAGES")
        ? qMax(1, qEnvironmentVariableIntValue("BENCH_BATCH_IMAGES"))
        : 100;
    return count;
}

// Builds everything in its constructor and sets ready only at the very end; each early return
// leaves it false, which the benchmarks turn into a skip. The temporary folder lives as long as
// this object.
struct Inputs
{
    QTemporaryDir root;
    bool ready = false;

    Inputs()
    {
        const QDir base(root.path());
        base.mkpath("in");
        base.mkpath("raw");
        base.mkpath("presets");
        // One picture made once, copied under every name: the work per file is the same.
        const QString first = base.filePath("in/img0.jpg");
        // A converter that cannot be started or crashes also gives a non-zero result here, so one
        // test covers every failure.
        if (QProcess::execute("convert", {"-size", "6000x4000", "plasma:fractal", "-seed", "1", "-quality", "92",
                                          first})
            != 0)
            return;
        // Starts at 1 because img0 is the original; with 100 images the names run from img0 to
        // img99.
        for (int i = 1; i < imageCount(); ++i) {
            if (!QFile::copy(first, base.filePath(QStringLiteral("in/img%1.jpg").arg(i))))
                return;
        }
        RawTestFiles::RawFileSpec raw;
        raw.width = 6000;
        raw.height = 4000;
        // A repeating ramp of sensor values from 200 to 3199. At x = 1000, y = 500 it is 200 +
        // 8500 % 3000 = 2700.
        raw.sample = [](int x, int y, int) { return uint16_t(200 + (x * 7 + y * 3) % 3000); };
        if (!RawTestFiles::writeRawFile(base.filePath("raw/sensor.dng"), raw))
            return;
        QFile preset(base.filePath("presets/plus1.r1o"));
        if (!preset.open(QIODevice::WriteOnly))
            return;
        // The file is flushed and closed when preset goes out of scope at the end of the
        // constructor, before any benchmark can start a program that reads it.
        preset.write("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                     "{\"layer0\": [[], {\"CFex\": 1.0, \"SEna\": \"Plus\", \"SEca\": \"Bench\"}]}]");
        for (int i = 0; i < 4; ++i) {
            // The edit's fragment is placed inside the braces of the layer, so it must carry
            // neither braces nor a trailing comma. Edit 3 becomes {"CFex": -0.5, "SEna": "Plain",
            // "SEca": "Bench"}.
            const QByteArray text = QByteArray("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", "
                                               "\"set\": \"Lumivane X7\"}},{\"layer0\": [[], {")
                + kFourEdits[i] + ", \"SEca\": \"Bench\"}]}]";
            // Each edit is written twice: folder four collects 0.r1o to 3.r1o, while alone2, for
            // example, holds 2.r1o and nothing else. A run's preset folder thus decides how many
            // edits it renders.
            for (const QString& folder : {QStringLiteral("four"), QStringLiteral("alone%1").arg(i)}) {
                base.mkpath(folder);
                QFile edit(base.filePath(folder + QStringLiteral("/%1.r1o").arg(i)));
                if (!edit.open(QIODevice::WriteOnly) || edit.write(text) != text.size())
                    return;
            }
        }
        ready = true;
    }
};

Inputs& inputs()
{
    static Inputs instance;
    return instance;
}

// Files left by an earlier iteration would be counted as this run's output, so the folder is
// removed with its contents and made anew.
QString freshOutput(const char* name)
{
    QDir out(QDir(inputs().root.path()).filePath(name));
    out.removeRecursively();
    QDir().mkpath(out.path());
    return out.path();
}

// Runs the whole program over one input folder; false unless it wrote expected files.
bool runBatch(const QString& input, const QString& format, int expected)
{
#ifdef LV_LUMIVANE_PROGRAM
    const QDir base(inputs().root.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME points into the temporary folder, so whatever is looked up through it is not the user's
    // own; the offscreen platform needs no display.
    env.insert("HOME", base.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString out = freshOutput("out");
    QProcess process;
    process.setProcessEnvironment(env);
    // The four-argument arg() replaces all places in one pass, so a path that itself contains %1
    // is not substituted again.
    process.start(LV_LUMIVANE_PROGRAM, {"-no-ui", QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4")
                                                      .arg(base.filePath(input), base.filePath("presets"), out, format)});
    // Waits up to an hour. A program that never started also ends as false here.
    return process.waitForFinished(3600000) && process.exitCode() == 0
        && QDir(out).entryList(QDir::Files).size() == expected;
#else
    Q_UNUSED(input);
    Q_UNUSED(format);
    Q_UNUSED(expected);
    return false;
#endif
}

// The peak resident MB of one batch run of the program (a child of its own,
// so that no other child's peak is counted), -1 unless it wrote expected files.
double batchPeakMB(const QString& presets, int expected)
{
#ifdef LV_LUMIVANE_PROGRAM
    const QDir base(inputs().root.path());
    const QString out = freshOutput("out");
    const std::string bulk = QStringLiteral("-bulk=%1-=-%2-=-%3-=-tif")
                                 .arg(base.filePath("raw"), base.filePath(presets), out)
                                 .toStdString();
    const std::string program = LV_LUMIVANE_PROGRAM;
    std::vector<std::string> env = {"HOME=" + base.filePath("home").toStdString(), "QT_QPA_PLATFORM=offscreen"};
    // The two overrides are already in the list, so their inherited entries are left out to keep
    // each name single. The compared prefix includes the equals sign, so a variable such as
    // HOMEDIR is still passed on.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    // Pointers are taken only once env is complete: a later append could move the strings and
    // leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-no-ui"),
                               const_cast<char*>(bulk.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 hands back the usage of exactly this child, which the accumulated figures for all
    // children could not give.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || QDir(out).entryList(QDir::Files).size() != expected)
        return -1;
    // Linux reports the peak in kilobytes, so 1048576 becomes 1024 MB.
    return double(usage.ru_maxrss) / 1024.0;
#else
    Q_UNUSED(presets);
    Q_UNUSED(expected);
    return -1;
#endif
}

// One raw file times four presets gives four expected outputs, against one for each single edit.
// Both figures are maxima, so the second is the peak of the hungriest edit, not a sum or a mean.
void BM_RawWithFourEditsInOneRunPeak(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    double four = 0;
    double alone = 0;
    for (auto _ : state) {
        four = std::max(four, batchPeakMB("four", 4));
        for (int i = 0; i < 4; ++i)
            alone = std::max(alone, batchPeakMB(QStringLiteral("alone%1").arg(i), 1));
        if (four < 0 || alone < 0)
            state.SkipWithError("a batch did not write its files");
    }
    state.counters["peak_MB_four_edits"] = four;
    state.counters["peak_MB_largest_edit_alone"] = alone;
}

void BM_BatchModeWholeProgram(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    for (auto _ : state) {
        if (!runBatch("in", "jpg", imageCount()))
            state.SkipWithError("the batch did not write every file");
    }
    state.counters["images"] = imageCount();
}

// Starts one converter process per picture, one after another, so process start-up is part of the
// measured time. It reads the same inputs under the same names as the batch run.
void BM_ImageMagickReference(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("convert could not make the inputs");
        return;
    }
    const QDir base(inputs().root.path());
    for (auto _ : state) {
        const QDir out(freshOutput("reference"));
        for (int i = 0; i < imageCount(); ++i) {
            const QString name = QStringLiteral("img%1.jpg").arg(i);
            QProcess::execute("convert", {base.filePath("in/" + name), "-evaluate", "multiply", "2", "-quality",
                                          "100", out.filePath(name)});
        }
    }
    state.counters["images"] = imageCount();
}

// The program's 16-bit output is PSD; batch TIFFs are 8-bit.
void BM_RawToSixteenBitWholeProgram(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    for (auto _ : state) {
        // One file is expected because the raw folder and the presets folder hold one file each.
        if (!runBatch("raw", "psd", 1))
            state.SkipWithError("the batch did not write the file");
    }
}

// The LibRaw calls depend on each other in this order, and the chain stops at the first that
// fails. The developed picture is then copied row by row into the TIFF.
bool developWithLibRaw(const QString& input, const QString& output)
{
    LibRaw raw;
    // LibRaw's default is 8 bits per sample; the 16 here has to match the bits tag and the two
    // bytes per sample in the stride below.
    raw.imgdata.params.output_bps = 16;
    raw.imgdata.params.use_camera_wb = 1;
    if (raw.open_file(QFile::encodeName(input).constData()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS
        || raw.dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int error = 0;
    libraw_processed_image_t* image = raw.dcraw_make_mem_image(&error);
    if (!image)
        return false;
    TIFF* tif = TIFFOpen(QFile::encodeName(output).constData(), "w");
    bool ok = tif != nullptr;
    if (ok) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image->width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image->height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
        // Three samples of two bytes, without padding: a width of 6000 gives 36000 bytes per row.
        const size_t stride = size_t(image->width) * 3 * 2;
        // Rows go out in ascending order, and the first failed write ends the loop with ok false;
        // the file is still closed.
        for (uint32_t y = 0; ok && y < image->height; ++y)
            ok = TIFFWriteScanline(tif, image->data + y * stride, y, 0) == 1;
        TIFFClose(tif);
    }
    // The picture is a separate allocation owned by the caller, so it is released here even if the
    // TIFF could not be opened.
    LibRaw::dcraw_clear_mem(image);
    return ok;
}

void BM_RawLibRawReference(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    const QDir base(inputs().root.path());
    for (auto _ : state) {
        const QDir out(freshOutput("reference"));
        if (!developWithLibRaw(base.filePath("raw/sensor.dng"), out.filePath("sensor.tif")))
            state.SkipWithError("LibRaw could not develop the file");
    }
}

} // namespace

// Real time is used because the work happens in child processes, whose processor time is not
// counted as this process's own.
BENCHMARK(BM_BatchModeWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImageMagickReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawToSixteenBitWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RawLibRawReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RawWithFourEditsInOneRunPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// No event loop is run: the process calls block until the child ends. Initialize takes the
// benchmark options out of the arguments before the registered benchmarks run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
