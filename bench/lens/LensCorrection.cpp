// Lens correction of a 24-megapixel 16-bit RGB image (6000 x 4000) with
// distortion, lateral chromatic aberration and vignetting, in 8 near-square
// tiles on 8 threads (and in 64 tiles the 8 threads share), the same cut and
// run as the program's lens stage does it (its own tasks on the render
// framework's workers), and the built-in camera-record warp (each tile on
// its own copy of the correction, ratio table included), beside OpenCV's
// bilinear remap of the same image on 8 threads from maps computed
// beforehand (the resampling alone, no models, no vignetting; our distortion
// alone samples one position a pixel as it does). Each of these rows also
// gives its processor time per pass on all threads together (cpu_ms). Then
// lens profile lookups in a database built from the system's lens data
// (skipped when it has none): a cold search (no answer of an earlier search
// kept), which scores every stored lens and camera from its index row and
// decodes the two it returns, beside a plain scan of the stored rows, and a
// warm (cached) lookup beside a hash lookup of the same key.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "LensProfile.h"
#include "LensProfileDatabase.h"
#include "LensProfileManager.h"
#include "LensCorrection.h"
#include "LensCorrectionStage.h"
#include "LensfunCorrector.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "RenderStageTask.h"

namespace
{

IntRect const kImage(0, 0, 6000, 4000);
int const kThreads = 8;

// Processor time of every thread of the process so far, in milliseconds.
double ProcessCpuMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const double seconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec);
    const double micro = double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
    return seconds * 1e3 + micro / 1e3;
}

// Processor time of the calling thread so far, in milliseconds.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Reports the processor time a pass took on all threads together: the wall
// time alone hides how many threads a row kept busy.
class CpuPerPass
{
public:
    explicit CpuPerPass(benchmark::State& state) : state(state), start(ProcessCpuMs()) {}
    ~CpuPerPass()
    {
        if (state.iterations() > 0)
            state.counters["cpu_ms"] = (ProcessCpuMs() - start) / double(state.iterations());
    }

private:
    benchmark::State& state;
    double start;
};

std::shared_ptr<BFImageBuffer> Scene()
{
    static std::shared_ptr<BFImageBuffer> image = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), kImage, 2);
        b->maxValue = 65535;
        for (int y = 0; y < kImage.bottom; ++y)
            for (int x = 0; x < kImage.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<uint16_t>(*b, x, y, c) = uint16_t((x * 7 + y * 3 + c * 5000) & 0xffff);
        return b;
    }();
    return image;
}

std::shared_ptr<const LensProfile> MakeProfile(const XML::PAVignetting& vignetting)
{
    auto lens = std::make_unique<XML::Lens>();
    lens->cropFactor = 1.5;
    lens->aspectRatio = QStringLiteral("3:2");
    lens->calibration.distortionModels.ptlensDistortionForFocal[24] = {0.012, -0.035, 0.004};
    lens->calibration.tcaModels.poly3TCAForFocal[24] = {0.0001, -0.0002, 1.0003, 0, 0.0001, 0.9997};
    lens->calibration.vignettingModels.paVignettingForFocalApertureDistance[{24, 4, 10}] = vignetting;
    return std::make_shared<const LensProfile>(std::move(lens), 1.5);
}

std::shared_ptr<const LensProfile> Profile()
{
    static std::shared_ptr<const LensProfile> profile = MakeProfile({-0.6, 0.2, -0.1});
    return profile;
}

// Vignetting whose gain nears its floor in the corners (0.03 of the centre's):
// the inverse gains bend sharply there.
std::shared_ptr<const LensProfile> NearFloorProfile()
{
    static std::shared_ptr<const LensProfile> profile = MakeProfile({-0.97, 0, 0});
    return profile;
}

// The full correction by default; without lateral chromatic aberration and
// vignetting it samples one position a pixel, the work a single remap does.
MediaParams Edit(bool distortionAlone = false)
{
    MediaParams params;
    params.setValue(fourCharCode("LCep"), 1);
    for (const int key : {fourCharCode("LCec"), fourCharCode("LCev")})
        params.setValue(key, distortionAlone ? 0 : 1);
    for (const int key : {fourCharCode("LCpd"), fourCharCode("LCvc"), fourCharCode("LCpv")})
        params.setValue(key, 100);
    return params;
}

std::shared_ptr<LensfunCorrector> Corrector(bool distortionAlone = false)
{
    auto corrector = std::make_shared<LensfunCorrector>();
    corrector->InitWithProfile(Profile().get(), 1.5, 24, 4, 10);
    corrector->SetUp(Edit(distortionAlone), kImage);
    return corrector;
}

void BM_LensCorrection(benchmark::State& state)
{
    const auto source = Scene();
    const auto corrector = Corrector();
    BFImageBuffer out(source->organization, kImage, 2);
    out.maxValue = 65535;
    const std::vector<IntRect> tiles = kImage.DivideIntoSquares(kThreads);
    // Where a pass's wall time goes: how late the last thread began its
    // tile, how far apart the first and last tiles finished, and each
    // tile's own wall and processor time (the least and most of them,
    // averaged over the passes).
    using Clock = std::chrono::steady_clock;
    double lastStart = 0, finishSpread = 0;
    std::vector<double> busy(tiles.size(), 0.0), tileCpu(tiles.size(), 0.0);
    const CpuPerPass cpu(state);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        std::vector<Clock::time_point> began(tiles.size()), done(tiles.size());
        const Clock::time_point pass = Clock::now();
        for (size_t i = 0; i < tiles.size(); ++i)
            threads.emplace_back([&, i] {
                began[i] = Clock::now();
                const double cpuBefore = ThreadCpuMs();
                BFImageBuffer view(out, tiles[i]);
                corrector->Apply(*source, view);
                done[i] = Clock::now();
                tileCpu[i] += ThreadCpuMs() - cpuBefore;
            });
        for (auto& t : threads)
            t.join();
        benchmark::DoNotOptimize(out.data);
        const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        lastStart += ms(*std::max_element(began.begin(), began.end()) - pass);
        finishSpread += ms(*std::max_element(done.begin(), done.end()) - *std::min_element(done.begin(), done.end()));
        for (size_t i = 0; i < tiles.size(); ++i)
            busy[i] += ms(done[i] - began[i]);
    }
    if (state.iterations() > 0) {
        state.counters["tile_min_ms"] = *std::min_element(busy.begin(), busy.end()) / double(state.iterations());
        state.counters["tile_max_ms"] = *std::max_element(busy.begin(), busy.end()) / double(state.iterations());
        state.counters["tile_cpu_min_ms"] = *std::min_element(tileCpu.begin(), tileCpu.end()) / double(state.iterations());
        state.counters["tile_cpu_max_ms"] = *std::max_element(tileCpu.begin(), tileCpu.end()) / double(state.iterations());
        state.counters["start_ms"] = lastStart / double(state.iterations());
        state.counters["spread_ms"] = finishSpread / double(state.iterations());
    }
}
BENCHMARK(BM_LensCorrection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The correction in 64 tiles that 8 threads take in turn, as remap's own
// workers share its rows: on a busy machine a late thread then holds up one
// small tile instead of an eighth of the image.
void RunInSharedTiles(benchmark::State& state, LensfunCorrector const& corrector)
{
    const auto source = Scene();
    BFImageBuffer out(source->organization, kImage, 2);
    out.maxValue = 65535;
    const std::vector<IntRect> tiles = kImage.DivideIntoSquares(64);
    const CpuPerPass cpu(state);
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (size_t i = next++; i < tiles.size(); i = next++) {
                    BFImageBuffer view(out, tiles[i]);
                    corrector.Apply(*source, view);
                }
            });
        for (auto& t : threads)
            t.join();
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_LensCorrectionSharedTiles(benchmark::State& state)
{
    RunInSharedTiles(state, *Corrector());
}
BENCHMARK(BM_LensCorrectionSharedTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Distortion alone: one sampled position a pixel for all three channels,
// like for like with the single-map remap below.
void BM_LensDistortionAloneSharedTiles(benchmark::State& state)
{
    RunInSharedTiles(state, *Corrector(true));
}
BENCHMARK(BM_LensDistortionAloneSharedTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs a stage's task and notes on which thread and when.
class TimedTask : public RenderStageTask
{
public:
    struct Times {
        std::thread::id thread;
        std::chrono::steady_clock::time_point start, finish;
    };
    TimedTask(std::shared_ptr<RenderStageTask> task, Times& times)
        : RenderStageTask(task->stage, task->renderParameters), task(std::move(task)), times(times)
    {
    }
    void Run() override
    {
        times.thread = std::this_thread::get_id();
        times.start = std::chrono::steady_clock::now();
        task->Run();
        times.finish = std::chrono::steady_clock::now();
    }

private:
    std::shared_ptr<RenderStageTask> task;
    Times& times;
};

// The full correction cut into tasks by the program's own lens stage and run
// on the render framework's workers as the program runs a stage's tasks
// (the calling thread and seven workers, eight in all). The stage sets the
// corrector up again every pass, as every run does. Argument 1: the
// vignetting nears its floor in the corners. threads: the render's own
// thread count, which the stage cuts its output for.
void runProgramTasks(benchmark::State& state, int threads)
{
    const auto source = Scene();
    MediaParams edit = Edit();
    LensCorrectionStage stage(nullptr, std::make_shared<LensCorrection>(state.range(0) != 0 ? NearFloorProfile()
                                                                                             : Profile(),
                                                                         1.5, 24, 4, 10));
    RenderParameters parameters;
    parameters.currentInput = source;
    parameters.currentOutput = std::make_shared<BFImageBuffer>(source->organization, kImage, 2);
    parameters.currentOutput->maxValue = 65535;
    parameters.stageOutputArea = kImage;
    parameters.params = &edit;
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads - 1);
    size_t taskCount = 0;
    // Where a pass's wall time goes: the stage's set-up before any task
    // starts, how late the last thread took its first task, and how far
    // apart the threads finished their last.
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double setUp = 0, lastStart = 0, finishSpread = 0;
    const CpuPerPass cpu(state);
    for (auto _ : state) {
        const Clock::time_point pass = Clock::now();
        std::vector<std::shared_ptr<RenderStageTask>> tasks = stage.DivideIntoTasks(threads, &parameters);
        const Clock::time_point divided = Clock::now();
        taskCount = tasks.size();
        std::vector<TimedTask::Times> times(tasks.size());
        for (size_t i = 0; i < tasks.size(); ++i)
            tasks[i] = std::make_shared<TimedTask>(tasks[i], times[i]);
        if (!RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks).Succeeded()) {
            state.SkipWithError("the stage's tasks failed");
            break;
        }
        benchmark::DoNotOptimize(parameters.currentOutput->data);
        setUp += ms(divided - pass);
        // Per thread: its first start and its last finish.
        std::vector<std::pair<std::thread::id, std::pair<Clock::time_point, Clock::time_point>>> threads;
        for (const TimedTask::Times& t : times) {
            auto it = std::find_if(threads.begin(), threads.end(), [&](const auto& e) { return e.first == t.thread; });
            if (it == threads.end())
                threads.push_back({t.thread, {t.start, t.finish}});
            else
                it->second = {std::min(it->second.first, t.start), std::max(it->second.second, t.finish)};
        }
        Clock::time_point latestStart = divided, firstDone = Clock::time_point::max(), lastDone = divided;
        for (const auto& e : threads) {
            latestStart = std::max(latestStart, e.second.first);
            firstDone = std::min(firstDone, e.second.second);
            lastDone = std::max(lastDone, e.second.second);
        }
        lastStart += ms(latestStart - divided);
        finishSpread += ms(lastDone - firstDone);
    }
    state.counters["tasks"] = double(taskCount);
    if (state.iterations() > 0) {
        state.counters["setup_ms"] = setUp / double(state.iterations());
        state.counters["start_ms"] = lastStart / double(state.iterations());
        state.counters["spread_ms"] = finishSpread / double(state.iterations());
    }
}

void BM_LensCorrectionProgramTasks(benchmark::State& state)
{
    runProgramTasks(state, kThreads);
}
BENCHMARK(BM_LensCorrectionProgramTasks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A render of one thread (thumbnails, histograms) on the same idle workers:
// its tasks run side by side, so its wall time is its largest task's.
void BM_LensCorrectionOneThreadRender(benchmark::State& state)
{
    runProgramTasks(state, 1);
}
BENCHMARK(BM_LensCorrectionOneThreadRender)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuiltInRecordWarp(benchmark::State& state)
{
    const auto source = Scene();
    CameraDistortionRecord record;
    record.width = 5504;
    record.height = 3672;
    record.fx = record.fy = 0.949729f;
    record.cx = 0.49775f;
    record.cy = 0.505288f;
    record.kr0 = 1.035434f;
    record.kr1 = -0.11571f;
    record.kr2 = -0.000012f;
    record.kr3 = 0.005204f;
    record.scale = 1;
    record.model = 1;
    const LensCorrection correction(record);
    BFImageBuffer out(source->organization, kImage, 2);
    out.maxValue = 65535;
    const std::vector<IntRect> tiles = kImage.DivideIntoSquares(kThreads);
    const CpuPerPass cpu(state);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (const IntRect& tile : tiles)
            threads.emplace_back([&, tile] {
                LensCorrection own(correction);
                IntRect needed;
                own.RequiredInputArea(kImage, tile, needed);
                BFImageBuffer view(out, tile);
                own.Apply(*source, view, kImage);
            });
        for (auto& t : threads)
            t.join();
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_BuiltInRecordWarp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCvRemapReference(benchmark::State& state)
{
    const auto source = Scene();
    const cv::Mat in(kImage.Height(), kImage.Width(), CV_16UC3, source->data, size_t(source->rowStride));
    cv::Mat mapX(in.size(), CV_32FC1), mapY(in.size(), CV_32FC1);
    for (int y = 0; y < in.rows; ++y)
        for (int x = 0; x < in.cols; ++x) {
            mapX.at<float>(y, x) = 3000 + (float(x) - 3000) * 0.98f;
            mapY.at<float>(y, x) = 2000 + (float(y) - 2000) * 0.98f;
        }
    cv::Mat out;
    cv::setNumThreads(kThreads);
    const CpuPerPass cpu(state);
    for (auto _ : state) {
        cv::remap(in, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvRemapReference)->Unit(benchmark::kMillisecond)->UseRealTime();

const QString kLensData = QStringLiteral("/usr/share/lensfun/version_1");

LensProfileManager* Manager()
{
    static QTemporaryDir folder;
    static LensProfileManager* manager = [] {
        auto* m = new LensProfileManager(QStringLiteral("bench"));
        m->setUserFolder(folder.filePath(QStringLiteral("none")));
        m->initialize(folder.path());
        m->waitForInitialized();
        m->importLensProfiles(kLensData);
        return m;
    }();
    return manager;
}

const QString kCameraMaker = QStringLiteral("Canon");
const QString kCameraModel = QStringLiteral("Canon EOS 5D Mark II");
const QString kLens = QStringLiteral("EF24-105mm f/4L IS USM");

void BM_ColdLensLookup(benchmark::State& state)
{
    if (!QDir(kLensData).exists()) {
        state.SkipWithError("no lens data");
        return;
    }
    LensProfileDatabase* db = Manager()->shipped();
    for (auto _ : state) {
        LensList found;
        double crop = 0;
        db->findLensProfile(kCameraMaker, kCameraModel, QString(), kLens, true, found, crop);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_ColdLensLookup)->Unit(benchmark::kMillisecond);

void BM_RowScanReference(benchmark::State& state)
{
    if (!QDir(kLensData).exists()) {
        state.SkipWithError("no lens data");
        return;
    }
    const QString path = Manager()->shipped()->databasePath();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scan"));
    db.setDatabaseName(path);
    db.open();
    {
        QSqlQuery query(db);
        for (auto _ : state) {
            query.exec(QStringLiteral("select bytes from LensProfile"));
            qint64 bytes = 0;
            while (query.next())
                bytes += query.value(0).toByteArray().size();
            benchmark::DoNotOptimize(bytes);
        }
    }
    db.close();
}
BENCHMARK(BM_RowScanReference)->Unit(benchmark::kMillisecond);

void BM_WarmLensLookup(benchmark::State& state)
{
    if (!QDir(kLensData).exists()) {
        state.SkipWithError("no lens data");
        return;
    }
    LensProfileManager* manager = Manager();
    for (auto _ : state) {
        LensProfileList found;
        manager->findLensProfiles(kCameraMaker, kCameraModel, QString(), kLens, found);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_WarmLensLookup)->Unit(benchmark::kMicrosecond);

// A first start's lens library: the cache copied from a factory database
// made from the same data (arg 1) beside the cache built from the data
// (arg 0, the reference), each into an empty cache folder.
void BM_FirstStartLensLibrary(benchmark::State& state)
{
    if (!QDir(kLensData).exists()) {
        state.SkipWithError("no lens data");
        return;
    }
    static QTemporaryDir factory;
    static const bool made = [] {
        LensProfileManager maker(QStringLiteral("bench-factory"));
        maker.setSourceFolder(kLensData);
        maker.setUserFolder(factory.filePath(QStringLiteral("none")));
        maker.initialize(factory.path());
        maker.waitForInitialized();
        return maker.shipped()->getChecksum() == LensProfileManager::folderChecksum(kLensData);
    }();
    if (!made) {
        state.SkipWithError("the factory database could not be made");
        return;
    }
    const bool fromFactory = state.range(0) == 1;
    for (auto _ : state) {
        QTemporaryDir cache;
        LensProfileManager manager(QStringLiteral("bench-first-start"));
        manager.setSourceFolder(kLensData);
        manager.setUserFolder(cache.filePath(QStringLiteral("none")));
        if (fromFactory)
            manager.setFactoryDatabase(factory.filePath(QStringLiteral("LensProfiles.db")));
        manager.initialize(cache.path());
        LensProfileList found;
        manager.findLensProfiles(kCameraMaker, kCameraModel, QString(), kLens, found);
        if (found.isEmpty()) {
            state.SkipWithError("the lens is not found");
            return;
        }
    }
}
BENCHMARK(BM_FirstStartLensLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_HashLookupReference(benchmark::State& state)
{
    QHash<QStringList, int> table;
    for (int i = 0; i < 100; ++i)
        table.insert({QString::number(i), kCameraModel, QString(), kLens}, i);
    for (auto _ : state) {
        const QStringList key = {kCameraMaker.toLower(), kCameraModel.toLower(), QString(), kLens.toLower()};
        benchmark::DoNotOptimize(table.value(key));
    }
}
BENCHMARK(BM_HashLookupReference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
