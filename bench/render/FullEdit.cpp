// The full edit of a preview-sized image (2048 x 1365, 8-bit sRGB in, 16-bit
// ProPhoto RGB out, default edit, eight strips), beside two references in
// the same run: the pipeline's two ends alone (unpack and pack), and one
// direct Little CMS conversion of the same pixels into the same output
// format, over the same eight strips. Also the statistics run that precedes
// every full edit.
//
// Then the whole preview render as the media cache does it, in one process:
// a 6000 x 4000 JPEG read at 3/8 scale, resized to 2048 px wide, the
// statistics and the full edit (exposure +0.3, contrast 15, sharpening 40),
// converted to 8-bit sRGB and written as a JPEG; beside the same steps with a
// default edit, and with the full edit replaced by unpack and pack.
//
// After the runs the ratios of each render to its reference are printed.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ComputeBasicStatisticsPipeline.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageSaveOptions.h"
#include "JpegImageIO2.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "ReadImageOptions.h"
#include "RunCreativePipeline.h"
#include "RunPipelineInBlocks.h"
#include "UnpackPackPipeline.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <lcms2.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{

// Times renders of one fixed frame. The stage benchmarks share a synthetic source through Run(),
// which drives whichever pipeline its factory makes, while the preview benchmarks decode the file
// made by TestJpeg and carry each result through resize, render, output and writing. RatioReporter
// gathers the times by benchmark name while the runs go on, so main() can print ratios only after
// they finish. The frame starts at 0, 0, and loops here use its right and bottom as exclusive
// bounds.
IntRect const kArea(0, 0, 2048, 1365);
// Used for the pipeline requests, the direct conversion's strips and the thread pool's limit, so
// that a render and its reference are split alike. A separate value in one place would skew the
// ratios.
constexpr int kStrips = 8;
constexpr int kJpegWidth = 6000;
constexpr int kJpegHeight = 4000;

// A smooth picture with fine noise, so that it compresses like a photograph.
unsigned char photoSample(int x, int y, int c, uint32_t& seed)
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The caller's seed is
    // advanced once per sample, so the order of the calls decides the picture.
    seed = seed * 1664525u + 1013904223u;
    // Stays within 38 to 218. The factor c + 1 gives each channel its own horizontal frequency, so
    // the picture is not plain grey.
    double const base = 128 + 90 * std::sin(x * 0.002 * (c + 1) + y * 0.003);
    // The top four bits give 0 to 15, less 8 a noise of -8 to 7: a base of 128 with top bits 15
    // becomes 135. The sum stays within 30 to 225, so the clamp matters only if the amplitudes are
    // raised.
    return static_cast<unsigned char>(std::max(0.0, std::min(255.0, base + int(seed >> 28) - 8)));
}

BFImageBufferPtr const& Source()
{
    // A function-local static, filled on the first call and shared afterwards. The library may
    // call a benchmark function several times while it settles the iteration count, and the
    // picture is not rebuilt for that.
    static BFImageBufferPtr const image = [] {
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(ColorManager::kSRGB);
        auto img = std::make_shared<BFImageBuffer>(organization, kArea, 1, false);
        // The modulo wraps the ramp into a byte: x = 100, y = 0, c = 2 gives 700 + 100 = 800,
        // stored as 32. No random numbers are used, so each run sees the same pixels.
        for (int y = 0; y < kArea.bottom; ++y)
            for (int x = 0; x < kArea.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<unsigned char>(*img, x, y, c) = static_cast<unsigned char>((x * 7 + y * 3 + c * 50) % 256);
        return img;
    }();
    return image;
}

BFImageBufferPtr Destination()
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto image = std::make_shared<BFImageBuffer>(organization, kArea, 2, false);
    // unpackAndPack() sets the same value on its own destination; change both together, or the two
    // references no longer pack to the same scale.
    image->maxValue = 32768;
    return image;
}

// Takes a factory rather than a pipeline, because each iteration runs a newly made one. Making the
// pipeline and the request is therefore part of the measured time, while the source and
// destination are prepared before the loop and reused.
void Run(benchmark::State& state, const std::function<std::shared_ptr<RenderPipeline>()>& make)
{
    BFImageBufferPtr const& source = Source();
    BFImageBufferPtr const destination = Destination();
    MediaParams const params;
    for (auto _ : state)
    {
        PipelineRunRequest request(nullptr, 1, 0, nullptr, kStrips, params, false, false, true, kArea, kArea, kArea,
                                   kArea, 1, 0, source, nullptr, destination, nullptr);
        std::shared_ptr<RenderPipeline> pipeline = make();
        if (RunPipelineInBlocks(request, pipeline) != 0)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(destination->data);
    }
    // Items are pixels, 2048 * 1365 = 2,795,520 per iteration, so the reported rate is pixels per
    // second. The product is taken in 64 bits because 769 iterations would already pass the 32-bit
    // signed range.
    state.SetItemsProcessed(state.iterations() * int64_t(kArea.Width()) * kArea.Height());
}

void BM_FullEdit(benchmark::State& state)
{
    Run(state, [] { return std::make_shared<LumivaneRenderPipeline>(0); });
}

void BM_UnpackAndPackOnly(benchmark::State& state)
{
    Run(state, [] { return std::make_shared<UnpackPackPipeline>(); });
}

void BM_Statistics(benchmark::State& state)
{
    // The statistics run gets the same request as the renders, destination included, which keeps
    // its time comparable with theirs.
    Run(state, [] { return std::make_shared<ComputeBasicStatisticsPipeline>(); });
}

// sRGB 8-bit into ProPhoto 16-bit straight through Little CMS, one strip of
// rows per pool thread.
void BM_DirectLcmsConversion(benchmark::State& state)
{
    BFImageBufferPtr const& source = Source();
    BFImageBufferPtr const destination = Destination();
    ColorManager& manager = ColorManager::instance();
    // Created once outside the loop, so the cost of building the transform is not measured. All
    // strips share this one handle, and cmsFLAGS_NOCACHE turns off its one-pixel cache, which is
    // what Little CMS asks for when threads share a transform.
    cmsHTRANSFORM const transform = cmsCreateTransform(
        manager.standardProfile(ColorManager::kSRGB)->handle(), TYPE_RGB_8,
        manager.standardProfile(ColorManager::kProPhotoRGB)->handle(), TYPE_RGB_16, INTENT_PERCEPTUAL,
        cmsFLAGS_NOCACHE);
    std::vector<IntRect> const strips = kArea.DivideIntoHorizontalStrips(kStrips);
    for (auto _ : state)
    {
        // blockingMap returns only when every strip is done, so an iteration covers the whole
        // image and the captured references outlive the work.
        QtConcurrent::blockingMap(strips, [&](const IntRect& strip) {
            // Each strip starts at column 0 of its own top row. Its height is read from the strip
            // because 1365 rows do not divide evenly by 8. The line strides are in bytes; the two
            // zeros are plane strides, which interleaved pixels do not use.
            cmsDoTransformLineStride(transform, TypedSample<unsigned char>(*source, 0, strip.top, 0),
                                     TypedSample<unsigned short>(*destination, 0, strip.top, 0),
                                     cmsUInt32Number(strip.Width()), cmsUInt32Number(strip.Height()),
                                     cmsUInt32Number(source->rowStride), cmsUInt32Number(destination->rowStride), 0,
                                     0);
        });
        benchmark::DoNotOptimize(destination->data);
    }
    cmsDeleteTransform(transform);
    state.SetItemsProcessed(state.iterations() * int64_t(kArea.Width()) * kArea.Height());
}

// The 6000 x 4000 test file, made once.
class TestJpeg
{
public:
    TestJpeg()
    {
        std::vector<unsigned char> pixels(size_t(kJpegWidth) * kJpegHeight * 3);
        // A fixed seed makes the same picture in every process, so decoding times can be compared
        // between runs.
        uint32_t seed = 12345;
        for (int y = 0; y < kJpegHeight; ++y)
            for (int x = 0; x < kJpegWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[(size_t(y) * kJpegWidth + x) * 3 + c] = photoSample(x, y, c, seed);
        tjhandle compressor = tjInitCompress();
        // With a null pointer and size 0, TurboJPEG allocates the output itself; that buffer has
        // to go back through tjFree, not free or delete.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(compressor, pixels.data(), kJpegWidth, 0, kJpegHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90,
                    0);
        // If the file cannot be opened nothing is reported here; the preview benchmarks then stop
        // with "read failed".
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(jpeg), qint64(size));
        tjFree(jpeg);
        tjDestroy(compressor);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("source.jpg")); }
    QString outputPath() const { return m_dir.filePath(QStringLiteral("rendered.jpg")); }

    static TestJpeg& instance()
    {
        static TestJpeg file;
        return file;
    }

private:
    // Constructed before the constructor's body runs, which path() needs there. The directory and
    // both JPEGs are removed when the static instance is destroyed at exit.
    QTemporaryDir m_dir;
};

enum class Edit { Default, Adjusted, UnpackPackOnly };

// Default and UnpackPackOnly both get untouched parameters; for the latter BM_PreviewRender never
// passes them on.
MediaParams editFor(Edit edit)
{
    MediaParams params;
    if (edit == Edit::Adjusted)
    {
        params.setValue(fourCharCode("CFex"), 0.3);
        params.setValue(fourCharCode("CFbc"), 15);
        params.setValue(fourCharCode("CFdg"), 40);
    }
    return params;
}

// The unpack-pack reference of the render step, into the same 16-bit
// ProPhoto image the full edit gives.
BFImageBufferPtr unpackAndPack(const BFImageBufferPtr& source, const IntRect& frame)
{
    // Copies the channel layout of the source and replaces only the colour space.
    PixelOrganization organization(source->organization);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto destination = std::make_shared<BFImageBuffer>(organization, frame, 2, false);
    destination->maxValue = 32768;
    PipelineRunRequest request(nullptr, 1, 0, nullptr, kStrips, MediaParams(), false, false, true, source->area,
                               source->area, source->area, frame, 1, 1, source, nullptr, destination, nullptr);
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<UnpackPackPipeline>();
    // A nonzero result becomes a null image, which BM_PreviewRender checks for in the same way as
    // for the creative pipeline.
    return RunPipelineInBlocks(request, pipeline) == 0 ? destination : nullptr;
}

void BM_PreviewRender(benchmark::State& state, Edit edit)
{
    TestJpeg const& file = TestJpeg::instance();
    MediaParams const params = editFor(edit);
    ImageSaveOptions saveOptions;
    saveOptions.jpegQuality = 90;
    saveOptions.fileType = 3;
    for (auto _ : state)
    {
        ReadImageOptions options;
        // The requested size lets the decoder scale down while reading: 3/8 gives 2250 x 1500,
        // still larger than the frame, whereas 2/8 would give 1500 x 1000 and force an
        // enlargement.
        options.requestedWidth = kArea.Width();
        options.requestedHeight = kArea.Height();
        BFImageBufferPtr read;
        // Both the status and the pointer are checked, and the loop is left at once, because
        // read->area is used right below.
        if (!JpegImageIO2(file.path()).readImage(read, options).Succeeded() || !read)
        {
            state.SkipWithError("read failed");
            break;
        }
        BFImageBufferPtr const resized = RunResizePipeline(read, read->area, kArea, kArea, kStrips, nullptr);
        BFImageBufferPtr const rendered =
            edit == Edit::UnpackPackOnly
                ? unpackAndPack(resized, kArea)
                : RunCreativePipeline(nullptr, kStrips, params, kArea, kArea, 0, 1, resized, nullptr, kArea, nullptr,
                                      nullptr);
        if (!rendered)
        {
            state.SkipWithError("render failed");
            break;
        }
        // The target's colour space and the profile passed with it both have to be sRGB; change
        // them as a pair.
        PixelOrganization target(ColorModelRGB, 3, false);
        target.SetColorSpace(ColorManager::kSRGB);
        ColorManager::ColorProfilePtr profile = ColorManager::sRGBProfile();
        BFImageBufferPtr const output = RunOutputPipeline(rendered, kArea, 1, 255, target, profile, kStrips, true);
        JpegImageIO2 writer(file.outputPath());
        writer.setSaveOptions(saveOptions);
        // The null test comes first, so writeImage is never called without an image. Each
        // iteration overwrites the same output file.
        if (!output || !writer.writeImage(output, file.outputPath(), nullptr).Succeeded())
        {
            state.SkipWithError("output failed");
            break;
        }
    }
    // Here an item is one whole preview, not a pixel as in Run().
    state.SetItemsProcessed(state.iterations());
}

void BM_PreviewRender_Adjusted(benchmark::State& state)
{
    BM_PreviewRender(state, Edit::Adjusted);
}

void BM_PreviewRender_DefaultEdit(benchmark::State& state)
{
    BM_PreviewRender(state, Edit::Default);
}

void BM_PreviewRender_UnpackPackOnly(benchmark::State& state)
{
    BM_PreviewRender(state, Edit::UnpackPackOnly);
}

// Collects each run's real time per iteration for the ratios (the median of
// repetitions when there are any).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class prints the table; without this call only the ratios would appear.
        ConsoleReporter::ReportRuns(runs);
        // Inside this class Run means the library's result type, not the function above. Failed
        // runs are left out. With repetitions each one overwrites the entry before it, and the
        // median, reported after them, is what remains.
        for (const Run& run : runs)
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
            {
                // UseRealTime adds a suffix, so "BM_FullEdit/real_time" is cut to "BM_FullEdit". A
                // name without a slash is kept whole, since find then returns npos.
                std::string const name = run.benchmark_name();
                times[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
            }
    }

    // Prints nothing when either benchmark was filtered out or failed, or when the reference time
    // is zero. Times of 30 and 10 print 3.00.
    void printRatio(const char* name, const char* reference) const
    {
        auto const a = times.find(name);
        auto const b = times.find(reference);
        if (a != times.end() && b != times.end() && b->second > 0)
            std::printf("%-34s / %-34s %6.2f\n", name, reference, a->second / b->second);
    }

    std::map<std::string, double> times;
};

}  // namespace

// The work is spread over pool threads, so the main thread's CPU time would understate it. All
// benchmarks use the same unit because the stored times are expressed in it and divided without
// conversion.
BENCHMARK(BM_FullEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackAndPackOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectLcmsConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRender_Adjusted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRender_DefaultEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRender_UnpackPackOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The stages' timing lines would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    registerEditParameters();
    QThreadPool::globalInstance()->setMaxThreadCount(kStrips);
    benchmark::Initialize(&argc, argv);
    // Makes the test file now, so that its slow creation falls outside the benchmarks.
    TestJpeg::instance();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of real time:\n");
    // The strings must match the registered function names exactly; an unknown name silently
    // prints no line.
    reporter.printRatio("BM_FullEdit", "BM_UnpackAndPackOnly");
    reporter.printRatio("BM_FullEdit", "BM_DirectLcmsConversion");
    reporter.printRatio("BM_UnpackAndPackOnly", "BM_DirectLcmsConversion");
    reporter.printRatio("BM_Statistics", "BM_FullEdit");
    reporter.printRatio("BM_PreviewRender_DefaultEdit", "BM_PreviewRender_UnpackPackOnly");
    reporter.printRatio("BM_PreviewRender_Adjusted", "BM_PreviewRender_UnpackPackOnly");
    return 0;
}
