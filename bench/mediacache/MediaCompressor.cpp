// The media cache's compressed raster form on 6000 x 4000 RGB rasters of 8,
// 16 and 32-bit float samples, against zlib's plain compress() of the same
// pixel bytes. Counters: ratio (raw bytes / compressed bytes) and, for the
// lossy forms, the mean absolute error as a fraction of full scale.
#include "BFImageBuffer.h"
#include "MediaCompressor.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth shading, edges and a little sensor noise, like a photograph.
double scene(int x, int y, int c, uint32_t& noise)
{
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits become a fraction in [0, 1), so n lies within -0.01 to 0.01. The state
    // advances at each call, so the order of calls decides the pixels.
    double n = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.02;
    // The last term before the noise is a checkerboard of 400-pixel squares: x = 399 adds 0 and x
    // = 400 adds 0.1 in the top row. The whole sum stays between 0.07 and 0.93.
    double v = 0.45 + 0.25 * std::sin(x * 0.004 + c * 0.7) * std::cos(y * 0.006) +
               0.12 * std::sin(x * 0.05 + y * 0.03) + (((x / 400 + y / 400) % 2) ? 0.1 : 0.0) + n;
    return std::clamp(v, 0.0, 1.0);
}

// Builds each depth at its first request and keeps it until the program ends, about 504 MB for all
// three. The returned reference stays valid because a std::map does not move its entries. The map
// has no lock, so call this from one thread.
const BFImageBufferPtr& sourceImage(int bytesPerSample)
{
    static std::map<int, BFImageBufferPtr> images;
    BFImageBufferPtr& image = images[bytesPerSample];
    if (image)
        return image;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, kWidth, kHeight), bytesPerSample);
    // Must match the factors used in the fill below, as meanError divides by it. At v = 0.5 the
    // samples are 128, 16384 and 0.5.
    image->maxValue = bytesPerSample == 1 ? 255 : bytesPerSample == 2 ? 32768 : 1;
    // A fixed start gives every depth the same scene before rounding, so their ratios can be
    // compared.
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = scene(x, y, c, noise);
                if (bytesPerSample == 1)
                    *TypedSample<uint8_t>(*image, x, y, c) = uint8_t(std::lround(v * 255));
                else if (bytesPerSample == 2)
                    *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(std::lround(v * 32768));
                else
                    *TypedSample<float>(*image, x, y, c) = float(v);
            }
    return image;
}

// Counts whole rows with any padding. BM_ZlibCompress reads this many bytes from the start of the
// pixel data.
uint64_t rawBytes(const BFImageBuffer& image)
{
    return uint64_t(image.rowStride) * uint64_t(image.Height());
}

// Compares every 7th row and every 3rd column, 572 x 2000 x 3 = 3,432,000 samples. b is read with
// a's sample type and bounds, so both must agree in size and depth, and a must not be empty or the
// mean would be 0 / 0. An average difference of 2.55 in 8 bits gives 0.01.
double meanError(const BFImageBuffer& a, const BFImageBuffer& b)
{
    double sum = 0;
    int64_t n = 0;
    for (int y = 0; y < a.Height(); y += 7)
        for (int x = 0; x < a.Width(); x += 3)
            for (int c = 0; c < 3; ++c, ++n) {
                double va, vb;
                if (a.bytesPerSample == 1) {
                    va = *TypedSample<uint8_t>(a, x, y, c);
                    vb = *TypedSample<uint8_t>(b, x, y, c);
                } else if (a.bytesPerSample == 2) {
                    va = *TypedSample<uint16_t>(a, x, y, c);
                    vb = *TypedSample<uint16_t>(b, x, y, c);
                } else {
                    va = *TypedSample<float>(a, x, y, c);
                    vb = *TypedSample<float>(b, x, y, c);
                }
                sum += std::abs(va - vb);
            }
    return sum / double(n) / double(a.maxValue);
}

void BM_CompressRaster(benchmark::State& state)
{
    const BFImageBufferPtr& image = sourceImage(int(state.range(0)));
    MediaCompressor compressor;
    for (auto _ : state) {
        if (!compressor.compress(image))
            state.SkipWithError("compress failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rawBytes(*image)));
    state.counters["ratio"] = double(rawBytes(*image)) / double(compressor.compressedSize());
    // Decompressed after the loop, so checking the error adds nothing to the measured time.
    BFImageBufferPtr back = compressor.decompress();
    // -1 marks a failed decompression; a real mean error cannot be negative.
    state.counters["mean_error"] = back ? meanError(*image, *back) : -1.0;
}

void BM_DecompressRaster(benchmark::State& state)
{
    const BFImageBufferPtr& image = sourceImage(int(state.range(0)));
    MediaCompressor compressor;
    // Compressed once before the loop, so only decompression and the release of each result are
    // timed.
    compressor.compress(image);
    for (auto _ : state) {
        BFImageBufferPtr back = compressor.decompress();
        if (!back)
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(back.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rawBytes(*image)));
}

// The yardstick: zlib's compress() (default level) over the pixel bytes.
void BM_ZlibCompress(benchmark::State& state)
{
    const BFImageBufferPtr& image = sourceImage(int(state.range(0)));
    const uLong size = uLong(rawBytes(*image));
    // compressBound is zlib's worst case for this size, so the output fits even if the pixels do
    // not shrink.
    std::vector<Bytef> out(compressBound(size));
    uLongf written = 0;
    for (auto _ : state) {
        // compress() takes the buffer's capacity in written and returns the compressed size there.
        // Without this reset, a further pass would offer only the previous result's size as room.
        written = uLongf(out.size());
        if (compress(out.data(), &written, static_cast<const Bytef*>(image->data), size) != Z_OK)
            state.SkipWithError("zlib failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["ratio"] = double(size) / double(written);
}
}  // namespace

// The argument is the number of bytes per sample: 1 and 2 are integers, 4 is float.
BENCHMARK(BM_CompressRaster)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecompressRaster)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibCompress)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
