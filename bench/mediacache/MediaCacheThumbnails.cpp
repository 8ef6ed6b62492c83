// Thumbnails of 500 images of 6000 x 4000 requested at once through the media
// cache, 8 job threads, sources in memory. 500 decoded sources would take
// 36 GB, so each source is made when its job reads it (a gradient with a
// little noise, 8-bit RGB) and released with the job: what stays is what the
// cache keeps. Two readers: one that decodes at full size whatever is asked
// (the cache then brings it down), one that decodes at the size asked (as
// JPEG's scaled decoding and embedded previews do).
//
// Reference, same run: the same 500 reads and resizes on 8 plain threads
// without the cache. Counters: images/s, peak resident memory (MB) sampled
// every 5 ms, and the peak of the bytes the cache's lanes held against the
// configured RAM cache size.
#include "BFImageBufferMetaType.h"
#include "ImageIO2.h"
#include "MediaCache.h"
#include "PipelineRunHelpers.h"
#include "ProgressAbortDelegate.h"
#include "ReadImageOptions.h"
#include "RequestClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kImages = 500;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kThreads = 8;
// One decoded source is 6000 x 4000 x 3 = 72 million bytes before any row padding, so this budget
// of 1,073,741,824 bytes has room for about 14 of them, not for all 500.
constexpr int64_t kRamCacheBytes = 1024LL * 1048576;

BFImageBufferPtr makeSource(int width, int height, uint32_t seed)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 1, false);
    image->maxValue = 255;
    // Multiplying by an odd constant modulo 2^32 is one-to-one, so two different seeds cannot
    // start the noise at the same value. The same seed and size give the same pixels again.
    uint32_t noise = seed * 2654435761u;
    for (int y = 0; y < height; ++y) {
        // rowStride is in bytes and may exceed width * 3, so rows are found through it. The 64-bit
        // product keeps the offset from overflowing on larger images.
        auto* row = static_cast<uint8_t*>(image->data) + int64_t(y) * image->rowStride;
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The terms reach at most 199 and 54 (x = 5999, y = 3999 at full size), so base stays
            // within 0 to 253.
            const int base = (x * 200 / width + y * 55 / height) & 0xff;
            row[3 * x] = uint8_t(base);
            // The shift keeps the top three bits, a noise of 0 to 7 on green alone. The high bits
            // of such a generator vary better than the low ones.
            row[3 * x + 1] = uint8_t((base + (noise >> 29)) & 0xff);
            row[3 * x + 2] = uint8_t(255 - base);
        }
    }
    return image;
}

// Makes its pixels from the seed and never opens the path, which only goes to the base class. Each
// read hands out a new buffer, so the memory lives as long as the caller holds it.
class GeneratedImageIO2 : public ImageIO2
{
public:
    GeneratedImageIO2(const QString& path, bool scaledDecode, uint32_t seed)
        : ImageIO2(path), scaledDecode_(scaledDecode), seed_(seed)
    {
    }
    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override
    {
        // The asked size is followed only if this reader scales and the options carry one. It is
        // then taken exactly, with no correction for the aspect ratio.
        const bool scaled = scaledDecode_ && options.hasRequestedSize();
        output = makeSource(scaled ? options.requestedWidth : kWidth, scaled ? options.requestedHeight : kHeight,
                            seed_);
        ReadImageResult result;
        result.set(GenericResultCode::Succeeded, ReadImageSuccessInfo::Info(0), ReadImageFailReason::Reason(0),
                   ReadImageFailInfo::Info(0));
        return result;
    }

private:
    bool scaledDecode_;
    uint32_t seed_;
};

// Reads Linux's process status, where the figure is in kB: 2097152 gives 2048. Where that file
// does not exist the loop never runs and the result is 0.
int64_t residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) / 1024;
    return 0;
}

// Samples resident memory (and optionally another figure) until stopped.
class PeakSampler
{
public:
    // The thread starts in the body, once the flag and peaks it uses are initialised. other runs
    // on that thread, so whatever it reads must stay alive until stop() returns.
    explicit PeakSampler(std::function<int64_t()> other = {}) : other_(std::move(other))
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                // Only this thread writes the peaks, so the separate load and store lose no
                // update. A peak shorter than the pause between samples can be missed.
                peakResident_ = std::max<int64_t>(peakResident_, residentMegabytes());
                if (other_)
                    peakOther_ = std::max<int64_t>(peakOther_, other_());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PeakSampler() { stop(); }
    // Can be called again: the second call finds nothing to join. The destructor relies on this,
    // since destroying a thread still joinable would end the program.
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int64_t peakResident() const { return peakResident_; }
    int64_t peakOther() const { return peakOther_; }

private:
    std::function<int64_t()> other_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> peakResident_{0};
    std::atomic<int64_t> peakOther_{0};
    std::thread thread_;
};

// The counts are plain ints, so requestFinished must run on the thread that polls them. A result
// without an image counts as finished but not succeeded, so a failure still lets the wait end.
class CountingClient : public RequestClient
{
public:
    void requestFinished(const QVariant& result, const QVariant&, const QVariant&) override
    {
        ++finished;
        if (result.value<BFImageBufferPtr>())
            ++succeeded;
    }
    int finished = 0;
    int succeeded = 0;
};

struct Files {
    QTemporaryDir folder;
    QList<std::shared_ptr<ImageMediaItem>> items;
    Files()
    {
        for (int i = 0; i < kImages; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(kWidth, kHeight));
            item->setFolder(folder.path());
            item->setFileName(QStringLiteral("IMG_%1.jpg").arg(i));
            // Creates an empty file so the item's path exists on disk; the temporary QFile closes
            // it at once. The folder and its files go when the QTemporaryDir is destroyed.
            QFile(item->filePath()).open(QIODevice::WriteOnly);
            items.append(item);
        }
    }
};

// Built at the first call. The language guarantees a single construction even if the reference's
// threads arrive together, and afterwards the list is only read.
Files& files()
{
    static Files shared;
    return shared;
}

void ThumbnailsThroughCache(benchmark::State& state)
{
    const bool scaledDecode = state.range(0) != 0;
    int64_t peakResident = 0;
    int64_t peakLanes = 0;
    for (auto _ : state) {
        MediaCache::Options options;
        options.workerCount = kThreads;
        options.renderThreads = kThreads;
        options.ramCacheBytes = kRamCacheBytes;
        options.devicePixelRatio = 1.0;
        // A new cache for each iteration, so no thumbnail carries over. It is declared before the
        // sampler, whose callback reads its lanes, so it is also destroyed after it.
        MediaCache cache(options);
        // Seeding from the path gives a file the same noise here as in the reference. Each call
        // returns a new reader, so no two share state.
        cache.setReaderFactory([scaledDecode](const QString& path) {
            return std::make_shared<GeneratedImageIO2>(path, scaledDecode, uint32_t(qHash(path)));
        });
        CountingClient client;
        client.attachServer(&cache);
        PeakSampler sampler([&cache] {
            return int64_t(cache.renderedLane().totalSize() + cache.sourceLane().totalSize()
                           + cache.activeItemLane().totalSize()) / 1048576;
        });
        for (int i = 0; i < kImages; ++i) {
            MediaCacheRequest request;
            request.kind = MediaCacheRequest::BatchThumbnail;
            request.targetSize = QSize(300, 300);
            request.countsAsPrecache = false;  // no embedded thumbnails: decode
            cache.submitRequest(files().items.at(i), DisplayParams(), request, &client, i, nullptr);
        }
        // Ends only when every request has been answered, failed ones included. Events are handled
        // here because this thread has no running event loop, and the short sleep keeps it from
        // taking a core from the workers.
        while (client.finished < kImages) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        // Stopped before the peaks are read, so they are final, and before shutdown, so no sample
        // reads the lanes during it.
        sampler.stop();
        if (client.succeeded != kImages)
            state.SkipWithError("a thumbnail failed");
        peakResident = std::max(peakResident, sampler.peakResident());
        peakLanes = std::max(peakLanes, sampler.peakOther());
        cache.shutdown();
    }
    // A rate counter is divided by the elapsed time, wall clock here because of UseRealTime: 500
    // images in 10 s show as 50.
    state.counters["images/s"] = benchmark::Counter(double(kImages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peakRSS_MB"] = double(peakResident);
    state.counters["peakLanes_MB"] = double(peakLanes);
    state.counters["ramCache_MB"] = double(kRamCacheBytes / 1048576);
}

void ThumbnailsReference(benchmark::State& state)
{
    const bool scaledDecode = state.range(0) != 0;
    int64_t peakResident = 0;
    for (auto _ : state) {
        PeakSampler sampler;
        // Each thread draws the next index, so every image is handled once and a quick thread
        // takes more. A thread stops at its first index of 500 or above.
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = next++; i < kImages; i = next++) {
                    const QString path = files().items.at(i)->filePath();
                    GeneratedImageIO2 reader(path, scaledDecode, uint32_t(qHash(path)));
                    ReadImageOptions options;
                    // Counts only for the scaling reader, whose source is then 2048 x 1365 x 3,
                    // about 8.4 million bytes instead of 72 million.
                    options.requestedWidth = 2048;
                    options.requestedHeight = 1365;
                    // Declared inside the loop so each source is released before the thread makes
                    // its next: at most 8 at once, about 576 MB at full size.
                    BFImageBufferPtr source;
                    reader.readImage(source, options);
                    const IntRect thumb(0, 0, 300, 200);
                    benchmark::DoNotOptimize(RunResizePipeline(BFImageBuffer::toStandarizedImage(source), source->area,
                                                               thumb, thumb, 1, nullptr));
                }
            });
        }
        // The threads hold references to locals of this iteration, so they must end before it
        // does.
        for (std::thread& thread : threads)
            thread.join();
        sampler.stop();
        peakResident = std::max(peakResident, sampler.peakResident());
    }
    state.counters["images/s"] = benchmark::Counter(double(kImages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peakRSS_MB"] = double(peakResident);
}

// Argument 0 decodes at full size, 1 at the size asked. Real time is needed because the work runs
// on other threads, which the main thread's CPU time would leave out.
BENCHMARK(ThumbnailsReference)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThumbnailsThroughCache)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Settings of a run of its own, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Set before anything asks for settings or standard locations, since Qt builds those paths
    // from these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
    QCoreApplication::setApplicationName(QStringLiteral("lumivanex7-bench"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
