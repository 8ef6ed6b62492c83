// Batch mode as a user runs it: the whole program renders 24-megapixel JPEGs
// with one preset (+1 EV) into JPEG files, beside ImageMagick doubling the same
// files' values and writing JPEGs; and a 24-megapixel DNG into a 16-bit file,
// beside LibRaw developing it and libtiff writing a 16-bit TIFF. All in one run.
// BENCH_BATCH_IMAGES sets how many JPEGs (100 unless set).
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

namespace {

// The variable is read once, on the first call, so every loop and counter in a run sees the same
// number. Zero, a negative number or text that isn't a number ends up as 1, so img0.jpg is always
// expected.
int imageCount()
{
    static const int count = qEnvironmentVariableIsSet("BENCH_BATCH_IMAGES")
        ? qMax(1, qEnvironmentVariableIntValue("BENCH_BATCH_IMAGES"))
        : 100;
    return count;
}

// Owns the temporary tree holding the input pictures, the preset and the results. QTemporaryDir
// deletes it when the object is destroyed.
struct Inputs
{
    QTemporaryDir root;
    bool ready = false;

    // Any step that fails returns early and leaves ready false, which the benchmarks test before
    // they time anything.
    Inputs()
    {
        const QDir base(root.path());
        base.mkpath("in");
        base.mkpath("raw");
        base.mkpath("presets");
        // One picture made once, copied under every name: the work per file is the same.
        const QString first = base.filePath("in/img0.jpg");
        if (QProcess::execute("convert", {"-size", "6000x4000", "plasma:fractal", "-seed", "1", "-quality", "92",
                                          first})
            != 0)
            return;
        // Starts at 1 because img0.jpg is the original; with a count of 1 nothing is copied.
        for (int i = 1; i < imageCount(); ++i) {
            if (!QFile::copy(first, base.filePath(QStringLiteral("in/img%1.jpg").arg(i))))
                return;
        }
        RawTestFiles::RawFileSpec raw;
        raw.width = 6000;
        raw.height = 4000;
        // A repeating ramp from 200 to 3199: at x = 1000, y = 0 it gives 200 + 7000 % 3000 = 1200.
        raw.sample = [](int x, int y, int) { return uint16_t(200 + (x * 7 + y * 3) % 3000); };
        if (!RawTestFiles::writeRawFile(base.filePath("raw/sensor.dng"), raw))
            return;
        QFile preset(base.filePath("presets/plus1.r1o"));
        if (!preset.open(QIODevice::WriteOnly))
            return;
        preset.write("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                     "{\"layer0\": [[], {\"CFex\": 1.0, \"SEna\": \"Plus\", \"SEca\": \"Bench\"}]}]");
        // Set last, so it vouches for all the steps above. The preset file is flushed and closed
        // when the constructor ends, before another process reads it.
        ready = true;
    }
};

// Built on the first call and shared by all benchmarks. Each benchmark calls it ahead of its timed
// loop, so making the pictures isn't measured.
Inputs& inputs()
{
    static Inputs instance;
    return instance;
}

// Empties the folder before recreating it, so files from an earlier iteration can't be counted as
// new output. The timed loops call this, so the clean-up is part of both sides' times.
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
    // Starts from the caller's environment and changes two entries: HOME moves into the temporary
    // tree, away from the user's own, and the offscreen platform lets Qt run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", base.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString out = freshOutput("out");
    QProcess process;
    process.setProcessEnvironment(env);
    // The bulk argument joins input folder, preset folder, output folder and format with "-=-".
    // Passing all four to one arg() call replaces them in a single pass, so a percent sign in a
    // path isn't taken for a placeholder.
    process.start(LV_LUMIVANE_PROGRAM, {"-no-ui", QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4")
                                                      .arg(base.filePath(input), base.filePath("presets"), out, format)});
    // Waits up to an hour. A program that fails to start, times out or exits with a nonzero code
    // gives false, and so does a file count that is too high as well as too low.
    return process.waitForFinished(3600000) && process.exitCode() == 0
        && QDir(out).entryList(QDir::Files).size() == expected;
#else
    // Without the program's path at build time there is nothing to run, so the benchmarks report
    // an error.
    Q_UNUSED(input);
    Q_UNUSED(format);
    Q_UNUSED(expected);
    return false;
#endif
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
    // The reported time covers the whole batch; divide by this counter for the time per image.
    state.counters["images"] = imageCount();
}

// Starts one convert process per picture, one after another, so process start-up is paid for every
// file. Doubling matches +1 EV: 100 becomes 200, and values from 128 up clip at 255 in the JPEG.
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
        if (!runBatch("raw", "psd", 1))
            state.SkipWithError("the batch did not write the file");
    }
}

// Each LibRaw stage needs the one before it, and the chain stops at the first failure. The LibRaw
// object frees its own data on every return.
bool developWithLibRaw(const QString& input, const QString& output)
{
    LibRaw raw;
    // Has to be set before dcraw_process(), and the row size and TIFF tags below rely on 16-bit
    // samples.
    raw.imgdata.params.output_bps = 16;
    raw.imgdata.params.use_camera_wb = 1;
    if (raw.open_file(QFile::encodeName(input).constData()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS
        || raw.dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int error = 0;
    // This buffer is a separate allocation that the caller must hand back with dcraw_clear_mem(),
    // whether or not the TIFF could be written.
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
        // Three samples of two bytes with no padding: a row 6000 pixels wide takes 36000 bytes.
        const size_t stride = size_t(image->width) * 3 * 2;
        // The first row that fails ends the loop and becomes the result; the file is still closed
        // and the image freed.
        for (uint32_t y = 0; ok && y < image->height; ++y)
            ok = TIFFWriteScanline(tif, image->data + y * stride, y, 0) == 1;
        TIFFClose(tif);
    }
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

// Real time is needed because the work happens in child processes, whose CPU time isn't counted
// for this one. One iteration is already a whole batch.
BENCHMARK(BM_BatchModeWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImageMagickReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawToSixteenBitWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RawLibRawReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    // Custom main so that Qt's application object exists before any benchmark runs. No event loop
    // is started, since the process calls block.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
