// Writing a 6000 x 4000 8-bit RGB image as JPEG through JpegImageIO2, with
// the Exif of a camera file as a batch export writes it and without, beside
// TurboJPEG's own one-pass tjCompress2 of the same pixels written to a file.
#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "JpegImageIO2.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>

namespace {

// Times three ways of writing the same 72 MB of RGB samples as JPEG at quality 92. They share one
// WriteSet, which holds the pixels, a tiny JPEG carrying Exif and the temporary directory that
// takes the results. main builds that set before running the benchmarks, so the cost of the pixel
// loop stays out of the timings. Two benchmarks go through writeWithImageIO and differ in whether
// a source file supplies metadata; the third calls TurboJPEG directly.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 92;

// Gradients with some noise, so that the image compresses like a photograph,
// and a small camera file with Exif to take the metadata from.
class WriteSet
{
public:
    WriteSet()
        : image(std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                IntRect(0, 0, kWidth, kHeight), 1, false))
    {
        // The fixed seed gives the same pixels in every run, so results from different runs stay
        // comparable.
        uint32_t seed = 54321;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = static_cast<unsigned char*>(image->Values(0)) + int64_t(y) * image->rowStride;
            for (int x = 0; x < kWidth * 3; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // x counts samples, not pixels, so x % 3 is the channel and each channel gets its
                // own wave frequency.
                const double base = 128 + 90 * std::sin(x * 0.0007 * (x % 3 + 1) + y * 0.003);
                // The top four bits of the seed give 0 to 15, shifted to -8 to 7. With a base of
                // 38 to 218 the sum stays within 30 to 225, so the clamp matters only if these
                // constants change.
                row[x] = static_cast<unsigned char>(std::max(0.0, std::min(255.0, base + int(seed >> 28) - 8)));
            }
        }
        tjhandle compressor = tjInitCompress();
        unsigned char small[16 * 16 * 3] = {};
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        // A null buffer with size 0 makes TurboJPEG allocate the output, which is why tjFree
        // releases it below. The pitch of 0 means tightly packed rows, here 48 bytes.
        tjCompress2(compressor, small, 16, 0, 16, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
        source = dir.filePath(QStringLiteral("camera.jpg"));
        QFile file(source);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(jpeg), qint64(size));
        // Closing flushes the bytes to disk before Exiv2 opens the same path; the QFile itself
        // lives until the constructor ends.
        file.close();
        tjFree(jpeg);
        tjDestroy(compressor);
        auto metadata = Exiv2::ImageFactory::open(source.toStdString());
        metadata->readMetadata();
        metadata->exifData()["Exif.Image.Make"] = std::string("Camera Maker");
        metadata->exifData()["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        metadata->writeMetadata();
    }

    static WriteSet& instance()
    {
        // Built on the first call and kept until the process exits, when the QTemporaryDir member
        // removes the directory with its files.
        static WriteSet set;
        return set;
    }

    QTemporaryDir dir;
    BFImageBufferPtr image;
    QString source;
};

void writeWithImageIO(benchmark::State& state, bool withMetadata)
{
    WriteSet& set = WriteSet::instance();
    ImageSaveOptions options;
    options.fileType = 3;
    options.jpegQuality = kQuality;
    // Each iteration writes to the same path, so from the second one on a file is already there.
    options.replaceExisting = true;
    const QString destination = set.dir.filePath(QStringLiteral("out.jpg"));
    for (auto _ : state) {
        JpegImageIO2 writer{QString()};
        writer.setSaveOptions(options);
        const WriteImageResult result =
            withMetadata ? writer.writeImageWithFileMetadata(set.image, FilePathString(set.source), {}, destination,
                                                             nullptr)
                         : writer.writeImage(set.image, destination, nullptr);
        if (!result.Succeeded())
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_JpegImageIO2_WriteWithMetadata(benchmark::State& state)
{
    writeWithImageIO(state, true);
}
// Wall-clock time also counts waiting for the disk and work done on other threads, which the CPU
// time of the main thread would miss.
BENCHMARK(BM_JpegImageIO2_WriteWithMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegImageIO2_Write(benchmark::State& state)
{
    writeWithImageIO(state, false);
}
BENCHMARK(BM_JpegImageIO2_Write)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass on one thread, then the file, as a plain encoder writes it.
void BM_TurboJpeg_Write(benchmark::State& state)
{
    WriteSet& set = WriteSet::instance();
    tjhandle compressor = tjInitCompress();
    const QString destination = set.dir.filePath(QStringLiteral("turbo.jpg"));
    for (auto _ : state) {
        // Starting from null in each iteration makes the allocation of the output part of the
        // measured time, while the compressor handle is reused.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(compressor, static_cast<const unsigned char*>(set.image->Values(0)), kWidth,
                        int(set.image->rowStride), kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, kQuality, 0)
            != 0)
            state.SkipWithError("tjCompress2 failed");
        // The file closes when it leaves scope at the end of the iteration, so its final flush is
        // timed too.
        QFile file(destination);
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(jpeg), qint64(size)) != qint64(size))
            state.SkipWithError("write failed");
        tjFree(jpeg);
    }
    tjDestroy(compressor);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurboJpeg_Write)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    XMPLibInitContainer xmp;
    benchmark::Initialize(&argc, argv);
    WriteSet::instance();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
