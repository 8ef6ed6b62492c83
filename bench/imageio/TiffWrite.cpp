// Writing a 6000 x 4000 16-bit RGB TIFF through TiffImageIO2 against libtiff
// alone (the same tags, a plain TIFFWriteScanline loop over the same rows),
// also with the file synced as the program syncs every written photograph.
#include "BFImageBuffer.h"
#include "ImageSaveOptions.h"
#include "TiffImageIO2.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const BFImageBufferPtr& sourceImage()
{
    static const BFImageBufferPtr image = [] {
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(1000);
        auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, kWidth, kHeight), 2);
        buffer->maxValue = 65535;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(buffer->data) + int64_t(y) * buffer->rowStride);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = uint16_t(x * 10);
                row[3 * x + 1] = uint16_t(y * 16);
                row[3 * x + 2] = uint16_t((x * y) & 0xffff);
            }
        }
        return buffer;
    }();
    return image;
}

QString outputPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.tif"));
}

bool ourWrite(const BFImageBufferPtr& image, const ImageSaveOptions& options)
{
    return TiffImageIO2::writeTiffFile(image, outputPath(), QString(), nullptr, options, nullptr).Succeeded();
}

// durable: the file is synced to the disk once written, as the program does
// before a photograph takes its final name (a crash then never leaves a
// truncated file under that name).
bool libtiffWrite(const BFImageBufferPtr& image, uint16_t compression, bool durable)
{
    const QByteArray path = QFile::encodeName(outputPath());
    TIFF* tif = TIFFOpen(path.constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 TiffImageIO2::rowsPerStrip(compression, int64_t(kWidth) * 6, uint32_t(kHeight)));
    auto* base = static_cast<unsigned char*>(image->data);
    bool ok = true;
    for (int y = 0; y < kHeight && ok; ++y)
        ok = TIFFWriteScanline(tif, base + int64_t(y) * image->rowStride, uint32_t(y), 0) >= 0;
    TIFFClose(tif);
    if (ok && durable) {
        const int fd = ::open(path.constData(), O_RDONLY);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    return ok;
}

// Each side writes once untimed first: the first write of a file this size
// in a process is several times slower (its page cache memory is found and
// cleared), which would fall on whichever side runs first.
void BM_TiffImageIO2Write(benchmark::State& state, const char* compression)
{
    const BFImageBufferPtr& image = sourceImage();
    ImageSaveOptions options;
    options.tiffCompression = QString::fromLatin1(compression);
    if (!ourWrite(image, options))
        state.SkipWithError("write failed");
    for (auto _ : state) {
        if (!ourWrite(image, options))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 6);
}

void BM_LibtiffScanlines(benchmark::State& state, uint16_t compression, bool durable)
{
    const BFImageBufferPtr& image = sourceImage();
    if (!libtiffWrite(image, compression, durable))
        state.SkipWithError("write failed");
    for (auto _ : state) {
        if (!libtiffWrite(image, compression, durable))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 6);
}

BENCHMARK_CAPTURE(BM_TiffImageIO2Write, uncompressed, "NONE")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_LibtiffScanlines, uncompressed, uint16_t(COMPRESSION_NONE), false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LibtiffScanlines, uncompressed_synced, uint16_t(COMPRESSION_NONE), true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TiffImageIO2Write, deflate, "ZIP")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_LibtiffScanlines, deflate, uint16_t(COMPRESSION_ADOBE_DEFLATE), false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
