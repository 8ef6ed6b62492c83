// Amplon 3's file reader and writer on a 24-megapixel photograph, 16-bit
// TIFF (RGB, and grey and CMYK for reading) and 8-bit JPEG, beside bare
// libtiff and libjpeg-turbo on the same files in the same run. Goal: within 1.2 times the bare library. The
// writer's figure includes what the bare one leaves out: the metadata pass,
// the flush to disk and the rename over the target.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include "ImageIO.h"

namespace {

// Both sides rely on this size: the bare TIFF reader sizes its buffer from it and not from the
// file. A 16-bit RGB image is 6000 x 4000 x 3 x 2 bytes, 144 MB.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QTemporaryDir& Folder()
{
    // Made at the first call and removed with its files when the program's statics are destroyed,
    // after main returns.
    static QTemporaryDir dir;
    return dir;
}

QString PathOf(char const* name)
{
    return Folder().filePath(QString::fromLatin1(name));
}

// Smooth shading with fine noise, 16-bit working samples 0 .. 32768; RGB,
// or one grey or four CMYK samples a pixel.
std::shared_ptr<BFImageBuffer> Photograph(int bytesPerSample, ColorModel model = ColorModelRGB)
{
    int const channels = model == ColorModelGray ? 1 : model == ColorModelCMYK ? 4 : 3;
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(model, channels, false),
                                                 IntRect(0, 0, kWidth, kHeight), bytesPerSample);
    // The fixed seed gives the same picture on every call with the same arguments, so the two
    // writers of a format, which each make their own, encode equal samples.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-400, 400);
    for (int y = 0; y < kHeight; ++y)
    {
        // Rows are found by the buffer's own stride, which need not equal the width times the
        // sample size.
        auto* row = static_cast<unsigned char*>(image->data) + int64_t(y) * image->rowStride;
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // The remainder folds the ramp back into range: x 5999, y 3999, c 2 gives 29995 +
                // 11997 + 14000 = 55992, so 23224 before noise. Noise can then carry a value as
                // low as -400 or as high as 33167, hence the limits below; a negative value cast
                // to 16 bits would turn bright (-400 becomes 65136).
                int v = (x * 5 + y * 3 + c * 7000) % 32768 + noise(random);
                v = v < 0 ? 0 : (v > 32768 ? 32768 : v);
                if (bytesPerSample == 2)
                    reinterpret_cast<uint16_t*>(row)[x * channels + c] = uint16_t(v);
                else
                    row[x * channels + c] = uint8_t(v >> 7);
            }
    }
    return image;
}

void MakeFiles()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, and a filter may leave some out. So each reader calls this before its timed loop, and
    // the flag lets only the first call write the files.
    static bool made = false;
    if (made)
        return;
    made = true;
    amplon::ImageIO io;
    auto tiff = Photograph(2);
    io.write(QString(), PathOf("photo.tif"), {}, tiff, 1.0f);
    auto jpeg = Photograph(1);
    io.write(QString(), PathOf("photo.jpg"), {}, jpeg, 0.9f);
    auto grey = Photograph(2, ColorModelGray);
    io.write(QString(), PathOf("grey.tif"), {}, grey, 1.0f);
    auto cmyk = Photograph(2, ColorModelCMYK);
    io.write(QString(), PathOf("cmyk.tif"), {}, cmyk, 1.0f);
}

// The 16-bit TIFF of each kind, by its samples a pixel (the argument).
char const* TiffOf(int samples)
{
    // Any count but 1 and 4 gives the RGB file, so a new argument needs a case here.
    return samples == 1 ? "grey.tif" : samples == 4 ? "cmyk.tif" : "photo.tif";
}

void AmplonReadTiff16(benchmark::State& state)
{
    MakeFiles();
    QString const path = PathOf(TiffOf(int(state.range(0))));
    for (auto _ : state)
    {
        // A new reader each pass, so no decoded image is carried over from the pass before.
        amplon::ImageIO io;
        io.read(path);
        benchmark::DoNotOptimize(io.image->data);
    }
}

void BareLibtiffRead16(benchmark::State& state)
{
    MakeFiles();
    // The count must match the file's: each scanline read fills 6000 x samples values, 18,000 for
    // RGB, and the buffer has room for just that.
    size_t const samples = size_t(state.range(0));
    QString const path = PathOf(TiffOf(int(samples)));
    for (auto _ : state)
    {
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
        // Uninitialised, as the reader's own buffer is.
        std::unique_ptr<uint16_t[]> image(new uint16_t[size_t(kWidth) * kHeight * samples]);
        // Rows are asked for in rising order, which libtiff's scanline reading needs when strips
        // are compressed. The last argument, the sample plane, matters only for files with
        // separate planes.
        for (int y = 0; y < kHeight; ++y)
            TIFFReadScanline(tiff, &image[size_t(y) * kWidth * samples], uint32_t(y), 0);
        TIFFClose(tiff);
        benchmark::DoNotOptimize(image.get());
    }
}

void AmplonReadJpeg(benchmark::State& state)
{
    MakeFiles();
    for (auto _ : state)
    {
        amplon::ImageIO io;
        io.read(PathOf("photo.jpg"));
        benchmark::DoNotOptimize(io.image->data);
    }
}

void BareLibjpegRead(benchmark::State& state)
{
    MakeFiles();
    for (auto _ : state)
    {
        FILE* file = std::fopen(QFile::encodeName(PathOf("photo.jpg")).constData(), "rb");
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error handler is set before the create call, which already reports through it. The
        // standard one ends the process on a fatal error.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        // This has to fall between reading the header, which picks a default colour space, and
        // starting, which fixes the output format. The output width and height used below are
        // valid only after the start.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        std::unique_ptr<unsigned char[]> image(new unsigned char[size_t(info.output_width) * info.output_height * 3]);
        // jpeg_read_scanlines advances output_scanline itself, so the loop has no counter of its
        // own.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = &image[size_t(info.output_scanline) * info.output_width * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(image.get());
    }
}

void AmplonWriteTiff16(benchmark::State& state)
{
    auto const image = Photograph(2);
    amplon::ImageIO io;
    for (auto _ : state)
    {
        // This copies the shared pointer, not the pixels, and gives write a pointer that is not
        // const.
        auto pixels = image;
        io.write(QString(), PathOf("out.tif"), {}, pixels, 1.0f);
    }
}

void BareLibtiffWrite16(benchmark::State& state)
{
    auto const image = Photograph(2);
    std::vector<uint16_t> row(size_t(kWidth) * 3);
    for (auto _ : state)
    {
        TIFF* tiff = TIFFOpen(QFile::encodeName(PathOf("bare.tif")).constData(), "w");
        // The tags come before the first scanline, as they fix its length; the default strip size
        // is worked out from them, so it is set last. With no compression tag, libtiff stores the
        // rows uncompressed.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        for (int y = 0; y < kHeight; ++y)
        {
            // The same 0 .. 32768 to 0 .. 65535 step, so only the wrapping differs.
            auto const* in = reinterpret_cast<uint16_t const*>(static_cast<char const*>(image->data) + y * image->rowStride);
            // Adding 16384, half the divisor 32768, rounds to nearest: 16384 becomes 32768 and
            // 32768 becomes 65535. The largest sum, 2,147,467,264, still fits in 32 bits.
            for (int i = 0; i < kWidth * 3; ++i)
                row[size_t(i)] = uint16_t((uint32_t(in[i]) * 65535u + 16384u) >> 15);
            TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
        }
        // Closing writes the TIFF directory, so it belongs in the timed pass.
        TIFFClose(tiff);
    }
}

void AmplonWriteJpeg(benchmark::State& state)
{
    auto const image = Photograph(1);
    amplon::ImageIO io;
    for (auto _ : state)
    {
        auto pixels = image;
        io.write(QString(), PathOf("out.jpg"), {}, pixels, 0.9f);
    }
}

void BareLibjpegWrite(benchmark::State& state)
{
    auto const image = Photograph(1);
    for (auto _ : state)
    {
        FILE* file = std::fopen(QFile::encodeName(PathOf("bare.jpg")).constData(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on the input colour space, so that is set first; they also set a
        // quality, so the call below must follow.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = static_cast<unsigned char*>(image->data) + int64_t(info.next_scanline) * image->rowStride;
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Finishing writes out what the encoder still buffers, so the file is closed only
        // afterwards.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
}

} // namespace

// 3: RGB, 1: grey, 4: CMYK.
BENCHMARK(AmplonReadTiff16)->Arg(3)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
// Each argument arrives as state.range(0) and picks both the file and the samples per pixel, so
// these must stay the same as the reader's above for the times to compare.
BENCHMARK(BareLibtiffRead16)->Arg(3)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(AmplonReadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibjpegRead)->Unit(benchmark::kMillisecond);
BENCHMARK(AmplonWriteTiff16)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibtiffWrite16)->Unit(benchmark::kMillisecond);
BENCHMARK(AmplonWriteJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibjpegWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes the library's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
