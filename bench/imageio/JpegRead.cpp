// Reading 6000 x 4000 JPEGs through JpegImageIO2 at full size and at 1/8 DCT
// scale, beside TurboJPEG's own tjDecompress2 on the same files; 4:4:4, 4:2:2
// and 4:2:0 files without restart markers also on all cores, as a final
// render reads them.
#include <benchmark/benchmark.h>

#include "JpegImageIO2.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Three sets of generated JPEGs are written to temporary folders, one for each chroma subsampling,
// and stay there until the program ends. The two read functions walk through a set one file a
// round, and the benchmarks below only choose the set, scale and thread count. Both readers start
// from the file on disk and deliver into new memory each round, so their times cover the same
// work.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 10;

// The test files: gradients with some noise, so that they compress like photographs.
class JpegSet
{
public:
    JpegSet(int subsampling = TJSAMP_420, int quality = 90, int files = kFiles)
    {
        std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
        // A fixed seed gives the same pixels on every run, so results can be compared between
        // runs. The sequence runs on through the files, so their noise differs.
        uint32_t seed = 12345;
        tjhandle compressor = tjInitCompress();
        for (int f = 0; f < files; ++f) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // Unsigned arithmetic wraps at 32 bits by definition, which this generator
                        // relies on.
                        seed = seed * 1664525u + 1013904223u;
                        // Stays between 38 and 218. Each channel has its own frequency across the
                        // width, and the file number shifts the waves.
                        const double base = 128 + 90 * std::sin((x + 37 * f) * 0.002 * (c + 1) + y * 0.003);
                        // The top four bits give 0 to 15, less 8 a noise of -8 to 7. They are used
                        // because the low bits of such a generator repeat after a short period.
                        // The cast to int keeps the sum signed.
                        pixels[(size_t(y) * kWidth + x) * 3 + c] =
                            static_cast<unsigned char>(std::max(0.0, std::min(255.0, base + int(seed >> 28) - 8)));
                    }
                }
            }
            // A null pointer with size 0 makes TurboJPEG allocate the output itself, which is why
            // tjFree has to release it.
            unsigned char* jpeg = nullptr;
            unsigned long size = 0;
            // The 0 after the width is the row pitch and means rows packed without padding.
            tjCompress2(compressor, pixels.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, subsampling, quality, 0);
            const QString path = dir_.filePath(QStringLiteral("image%1.jpg").arg(f));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(reinterpret_cast<const char*>(jpeg), qint64(size));
            tjFree(jpeg);
            paths_.push_back(path);
        }
        tjDestroy(compressor);
    }

    const std::vector<QString>& paths() const { return paths_; }

    // Each of these sets is made on the first call and then kept, so all benchmarks of one
    // subsampling read the same files.
    static JpegSet& instance()
    {
        static JpegSet set;
        return set;
    }

    // As a camera writes them at its finest setting.
    static JpegSet& fullChroma()
    {
        static JpegSet set(TJSAMP_444, 92, 3);
        return set;
    }

    // As most cameras write them.
    static JpegSet& halfChroma()
    {
        static JpegSet set(TJSAMP_422, 92, 3);
        return set;
    }

private:
    // Deletes the files when the set is destroyed, so the paths are good only as long as the set
    // lives.
    QTemporaryDir dir_;
    std::vector<QString> paths_;
};

void readWithImageIO(benchmark::State& state, int requestedWidth, int requestedHeight,
                     const JpegSet& set = JpegSet::instance(), int threads = 1)
{
    const std::vector<QString>& paths = set.paths();
    ReadImageOptions options;
    options.requestedWidth = requestedWidth;
    options.requestedHeight = requestedHeight;
    options.threadCount = threads;
    size_t next = 0;
    for (auto _ : state) {
        // Empty at the start of each round, so no image is carried over from the round before.
        // Releasing it falls inside the timed round.
        BFImageBufferPtr output;
        // The reader too is made anew each round. With ten files, round 11 returns to the first.
        const ReadImageResult result = JpegImageIO2(paths[next++ % paths.size()]).readImage(output, options);
        if (!result.Succeeded())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(output);
    }
    // One item is one image, so the rate reads as images per second.
    state.SetItemsProcessed(state.iterations());
}

// tjDecompress2 on the file's bytes, read from disk on every round, into a
// new output each round as the reader must deliver (faulting in a fresh 72 MB
// image costs a good part of a full-size decode).
void readWithTurboJpeg(benchmark::State& state, int scaleDenominator, int flags,
                       const JpegSet& set = JpegSet::instance())
{
    const std::vector<QString>& paths = set.paths();
    // One handle serves all rounds, so its creation is not timed.
    tjhandle decompressor = tjInitDecompress();
    size_t next = 0;
    for (auto _ : state) {
        QFile file(paths[next++ % paths.size()]);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        // Points into bytes, which must stay alive and unchanged until the decode is done.
        auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        tjDecompressHeader3(decompressor, data, static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace);
        const tjscalingfactor factor = {1, scaleDenominator};
        // TJSCALED rounds up as the decoder does, so the buffer fits the scaled image: at 1/8,
        // 6000 x 4000 becomes 750 x 500.
        width = TJSCALED(width, factor);
        height = TJSCALED(height, factor);
        // Plain new leaves the memory unset. std::make_unique would first fill it with zeros and
        // add that cost to the decode.
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(width) * height * 3]);
        if (tjDecompress2(decompressor, data, static_cast<unsigned long>(bytes.size()), pixels.get(), width, 0,
                          height, TJPF_RGB, flags) != 0)
            state.SkipWithError("tjDecompress2 failed");
        benchmark::DoNotOptimize(pixels.get());
    }
    tjDestroy(decompressor);
    state.SetItemsProcessed(state.iterations());
}

void BM_JpegImageIO2_FullSize(benchmark::State& state)
{
    // Here -1 for both sides asks for the full size.
    readWithImageIO(state, -1, -1);
}
BENCHMARK(BM_JpegImageIO2_FullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 4:2:0 files on the reader's threads as a final render gives them.
void BM_JpegImageIO2_FullSizeAllCores(benchmark::State& state)
{
    readWithImageIO(state, -1, -1, JpegSet::instance(), int(std::thread::hardware_concurrency()));
}
BENCHMARK(BM_JpegImageIO2_FullSizeAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurboJpeg_FullSize(benchmark::State& state)
{
    readWithTurboJpeg(state, 1, 0);
}
BENCHMARK(BM_TurboJpeg_FullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegImageIO2_Eighth(benchmark::State& state)
{
    // Asks for 750 x 500, the size TurboJPEG's 1/8 scale gives below.
    readWithImageIO(state, kWidth / 8, kHeight / 8);
}
BENCHMARK(BM_JpegImageIO2_Eighth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurboJpeg_Eighth(benchmark::State& state)
{
    // The flag allows the faster, less exact DCT, which the full-size runs do not ask for.
    readWithTurboJpeg(state, 8, TJFLAG_FASTDCT);
}
BENCHMARK(BM_TurboJpeg_Eighth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegImageIO2_FullChroma(benchmark::State& state)
{
    // One thread, to match tjDecompress2, which decodes on the calling thread.
    readWithImageIO(state, -1, -1, JpegSet::fullChroma(), 1);
}
BENCHMARK(BM_JpegImageIO2_FullChroma)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader's threads as a final render gives them.
void BM_JpegImageIO2_FullChromaAllCores(benchmark::State& state)
{
    readWithImageIO(state, -1, -1, JpegSet::fullChroma(), int(std::thread::hardware_concurrency()));
}
BENCHMARK(BM_JpegImageIO2_FullChromaAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurboJpeg_FullChroma(benchmark::State& state)
{
    readWithTurboJpeg(state, 1, 0, JpegSet::fullChroma());
}
BENCHMARK(BM_TurboJpeg_FullChroma)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegImageIO2_HalfChroma(benchmark::State& state)
{
    readWithImageIO(state, -1, -1, JpegSet::halfChroma(), 1);
}
BENCHMARK(BM_JpegImageIO2_HalfChroma)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegImageIO2_HalfChromaAllCores(benchmark::State& state)
{
    readWithImageIO(state, -1, -1, JpegSet::halfChroma(), int(std::thread::hardware_concurrency()));
}
BENCHMARK(BM_JpegImageIO2_HalfChromaAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurboJpeg_HalfChroma(benchmark::State& state)
{
    readWithTurboJpeg(state, 1, 0, JpegSet::halfChroma());
}
BENCHMARK(BM_TurboJpeg_HalfChroma)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Makes all 16 files before any benchmark runs, so that no benchmark's first call includes
    // encoding them. This happens even when a filter selects a single benchmark.
    JpegSet::instance();
    JpegSet::fullChroma();
    JpegSet::halfChroma();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
