// The render framework's overhead: three cheap per-pixel stages over a
// 6000 x 4000 float RGB image, run in blocks on eight threads, beside one
// hand-written fused loop over the same pixels on eight threads in the same
// run. Also a re-render after a change of the last stage only, with the
// earlier stages' results in the active item's cache, beside a full render.
// The block sizes run from blocks that stay in the caches (many dispatches)
// to one block (three passes through memory). References for what bounds
// the ratio: BM_ThreePassLoopReusedBuffers, three whole-image passes alone;
// BM_BandedThreePassLoop, the block-wise design written by hand (bands,
// a barrier after every stage of every band); BM_DispatchEightEmptyTasks,
// the calling thread's fixed cost of one stage's dispatch.

#include <benchmark/benchmark.h>

#include "AbortTester.h"
#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "MakeTileTasks.h"
#include "MediaCacheInterface.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RenderParameters.h"
#include "RenderPipeline.h"
#include "RenderStage.h"
#include "RunPipelineInBlocks.h"
#include "StageImagePool.h"
#include "TileRenderStageTask.h"

#include <QMap>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kThreads = 8;
IntRect const kArea(0, 0, kWidth, kHeight);

constexpr int kOffsetKey = fourCharCode("BnOf");
constexpr int kGainKey = fourCharCode("BnGn");
constexpr int kGammaKey = fourCharCode("BnGm");

BFImageBufferPtr MakeImage()
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(), kArea, 4, false);
}

BFImageBufferPtr const& Source()
{
    static BFImageBufferPtr const image = [] {
        BFImageBufferPtr img = MakeImage();
        for (int y = 0; y < kHeight; ++y)
        {
            float* p = static_cast<float*>((*img)(Vector2<int>(0, y), 0));
            for (int x = 0; x < kWidth * 3; ++x)
                p[x] = float((x * 31 + y * 17) % 1000) / 1000.0f;
        }
        return img;
    }();
    return image;
}

// The three per-pixel operations, shared by the stages and the fused loop.
inline float Offset(float v, float a) { return v + a; }
inline float Gain(float v, float g) { return v * g; }
inline float Knee(float v, float k) { return v > k ? k + (v - k) * 0.5f : v; }

enum class Op { Offset, Gain, Knee };

class PixelStage;

class PixelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;
};

class PixelStage : public RenderStage
{
public:
    PixelStage(RenderPipeline* pipeline_, const QString& name_, Op op_, int key, bool cacheable_)
        : RenderStage(pipeline_, name_), op(op_)
    {
        parameterKeys.append(key);
        cacheable = cacheable_;
    }

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount, RenderParameters* p) override
    {
        if (!p->currentOutput)
            p->currentOutput = StageImagePool::MakeImage(*p, p->currentInput->organization, p->stageOutputArea, 4);
        amount = p->params->value(parameterKeys.front(), layer).toFloat();
        if (!strips)
            return MakeTileTasks<PixelTask>(taskCount, p, p->currentOutput.get(), this);
        // Full-width strips keep every row one contiguous run of memory.
        std::vector<std::shared_ptr<RenderStageTask>> tasks;
        BFImageBuffer& target = *p->currentOutput;
        std::vector<IntRect> const pieces = target.area.DivideIntoHorizontalStrips(unsigned(std::max(1, taskCount)));
        for (IntRect const& piece : pieces)
        {
            auto task = std::make_shared<PixelTask>(this, p);
            task->tile = std::make_shared<BFImageBuffer>(target, piece);
            task->tileIndex = int(tasks.size());
            task->tileCount = int(pieces.size());
            tasks.push_back(task);
        }
        return tasks;
    }

    Op const op;
    float amount = 0.0f;
    bool strips = false;
};

void PixelTask::Run()
{
    renderParameters->abortTester->ThrowIfAbortRequested();
    auto const& owner = static_cast<PixelStage const&>(*stage);
    BFImageBuffer const& input = *renderParameters->currentInput;
    IntRect const& r = tile->area;
    float const a = owner.amount;
    for (int y = r.top; y < r.bottom; ++y)
    {
        float const* in = static_cast<float const*>(input(Vector2<int>(r.left, y), 0));
        float* out = static_cast<float*>((*tile)(Vector2<int>(r.left, y), 0));
        int const n = r.Width() * 3;
        switch (owner.op)
        {
        case Op::Offset:
            for (int i = 0; i < n; ++i)
                out[i] = Offset(in[i], a);
            break;
        case Op::Gain:
            for (int i = 0; i < n; ++i)
                out[i] = Gain(in[i], a);
            break;
        case Op::Knee:
            for (int i = 0; i < n; ++i)
                out[i] = Knee(in[i], a);
            break;
        }
    }
}

class ThreeStagePipeline : public RenderPipeline
{
public:
    ThreeStagePipeline(int blockSide_, bool cacheable_, bool strips_ = true)
        : blockSide(blockSide_), cacheable(cacheable_), strips(strips_)
    {
    }

    void BuildStages(MediaParams const&, int) override
    {
        ReleaseStages();
        stages.push_back(std::make_shared<PixelStage>(this, "Offset", Op::Offset, kOffsetKey, cacheable));
        stages.push_back(std::make_shared<PixelStage>(this, "Gain", Op::Gain, kGainKey, cacheable));
        stages.push_back(std::make_shared<PixelStage>(this, "Knee", Op::Knee, kGammaKey, false));
        for (auto const& stage : stages)
            static_cast<PixelStage&>(*stage).strips = strips;
        NumberStages();
    }
    // A negative side asks for full-width bands of that many rows.
    std::vector<IntRect> DivideIntoBlocks(IntRect const& area, MediaParams const&) override
    {
        if (blockSide > 0)
            return area.DivideIntoBlocks(blockSide);
        return area.DivideIntoHorizontalStrips(unsigned(std::max(1, area.Height() / -blockSide)));
    }

    int const blockSide;
    bool const cacheable;
    bool const strips;
};

// The smallest active-item lane that keeps one image per key, so that the
// re-render can be measured before the media cache exists.
class BenchLane : public MediaCacheInterface
{
public:
    struct Stored
    {
        BFImageBufferPtr image;
        IntRect area;
        QVariant values;
    };

    std::shared_ptr<ActiveImageCacheEntry> activeItemResult(QUuid const&, QString const& key, IntRect const& block,
                                                            IntRect const& output) override
    {
        auto it = stored.find(key);
        if (it == stored.end())
            return nullptr;
        auto entry = std::make_shared<ActiveImageCacheEntry>();
        entry->parameterValues = it->values;
        if (it->area == block && output.EnclosedBy(it->image->area))
            entry->image = it->image;
        else
            entry->imageMissing = true;
        return entry;
    }
    void storeActiveItemResult(QUuid const&, std::shared_ptr<ActiveImageCacheEntry> entry, IntRect const& area,
                               QString const& key, bool) override
    {
        if (entry && entry->image)
            stored[key] = Stored{entry->image, area, entry->parameterValues};
    }
    QStringList activeItemKeys(QUuid const&) override { return stored.keys(); }
    void touchActiveItemResult(QUuid const&, QString const&) override {}
    void dropActiveItemResult(QUuid const&, QString const& key) override { stored.remove(key); }
    std::shared_ptr<ActiveImageCacheEntry> activeItemResultByKey(QUuid const&, QString const&) override
    {
        return nullptr;
    }
    void prepareActiveItemStore(QUuid const&, QString const&) override {}
    void readRawImageFromDisk(ImageMediaItem const&, MediaParams const&, IntRect const&, IntRect const&, int,
                              std::shared_ptr<BFImageBuffer>&, ProgressAbortDelegate*, bool,
                              PixelOrganization const&, int, bool) override
    {
    }

    QMap<QString, Stored> stored;
};

MediaParams Edit(float knee)
{
    MediaParams params;
    params.setValue(0, kOffsetKey, 0.05);
    params.setValue(0, kGainKey, 0.9);
    params.setValue(0, kGammaKey, double(knee));
    return params;
}

int RunFramework(RenderPipeline* pipeline, BFImageBufferPtr const& destination, ActiveItemRenderCacheInterface& cache,
                 MediaParams const& edit)
{
    PipelineRunRequest request(nullptr, 1, 0, nullptr, kThreads, edit, false, false, true, kArea, kArea, kArea,
                               kArea, 1, 1, Source(), nullptr, destination, &cache);
    std::shared_ptr<RenderPipeline> held(pipeline, [](RenderPipeline*) {});
    return RunPipelineInBlocks(request, held);
}

// Also makes the source image, which must not be timed in the first
// benchmark that runs.
void SetUpPool()
{
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
    Source();
}

void BM_FrameworkThreeStages(benchmark::State& state)
{
    SetUpPool();
    ThreeStagePipeline pipeline(int(state.range(0)), false, state.range(1) != 0);
    BFImageBufferPtr const destination = MakeImage();
    ActiveItemRenderCacheInterface cache;
    MediaParams const edit = Edit(0.7f);
    for (auto _ : state)
    {
        if (RunFramework(&pipeline, destination, cache, edit) != 0)
            state.SkipWithError("run failed");
        benchmark::ClobberMemory();
    }
    // Outside the timing: the framework's pixels are the fused loop's, bit for bit.
    for (int y = 0; y < kHeight; ++y)
    {
        float const* in = static_cast<float const*>((*Source())(Vector2<int>(0, y), 0));
        float const* out = static_cast<float const*>((*destination)(Vector2<int>(0, y), 0));
        for (int i = 0; i < kWidth * 3; ++i)
            if (out[i] != Knee(Gain(Offset(in[i], 0.05f), 0.9f), 0.7f))
            {
                state.SkipWithError("framework result differs from the fused loop");
                return;
            }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea.Area() * 3 * 4);
}
// Arguments: block side, then 1 for full-width strip tasks, 0 for the
// nearly square tiles of MakeTileTasks.
BENCHMARK(BM_FrameworkThreeStages)
    ->MinWarmUpTime(0.2)
    ->ArgNames({"block", "strips"})
    ->ArgsProduct({{256, 512, 1024, 2048, 6000, -16, -32, -64, -128}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same three operations fused into one pass, strips on eight threads.
void BM_FusedLoop(benchmark::State& state)
{
    BFImageBufferPtr const destination = MakeImage();
    BFImageBuffer const& source = *Source();
    for (auto _ : state)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                int const top = kHeight * t / kThreads;
                int const bottom = kHeight * (t + 1) / kThreads;
                for (int y = top; y < bottom; ++y)
                {
                    float const* in = static_cast<float const*>(source(Vector2<int>(0, y), 0));
                    float* out = static_cast<float*>((*destination)(Vector2<int>(0, y), 0));
                    for (int i = 0; i < kWidth * 3; ++i)
                        out[i] = Knee(Gain(Offset(in[i], 0.05f), 0.9f), 0.7f);
                }
            });
        for (auto& thread : threads)
            thread.join();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea.Area() * 3 * 4);
}
BENCHMARK(BM_FusedLoop)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole-image pass of op on kThreads threads, each its share of rows.
void WholeImagePass(BFImageBuffer const& in, BFImageBuffer& out, Op op, float a)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int y = kHeight * t / kThreads; y < kHeight * (t + 1) / kThreads; ++y)
            {
                float const* i = static_cast<float const*>(in(Vector2<int>(0, y), 0));
                float* o = static_cast<float*>(out(Vector2<int>(0, y), 0));
                for (int k = 0; k < kWidth * 3; ++k)
                    o[k] = op == Op::Offset ? Offset(i[k], a) : op == Op::Gain ? Gain(i[k], a) : Knee(i[k], a);
            }
        });
    for (auto& thread : threads)
        thread.join();
}

// The three operations as three hand-written passes with fresh whole-image
// intermediates, as the stages make them: separates the framework's own
// cost from the cost of running the operations one pass at a time.
void BM_ThreePassLoop(benchmark::State& state)
{
    Source();
    BFImageBufferPtr const destination = MakeImage();
    for (auto _ : state)
    {
        BFImageBufferPtr const first = MakeImage();
        WholeImagePass(*Source(), *first, Op::Offset, 0.05f);
        BFImageBufferPtr const second = MakeImage();
        WholeImagePass(*first, *second, Op::Gain, 0.9f);
        WholeImagePass(*second, *destination, Op::Knee, 0.7f);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea.Area() * 3 * 4);
}
BENCHMARK(BM_ThreePassLoop)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three passes over whole-image intermediates allocated once: what three
// passes through memory cost without fresh pages, the bound for a run in one
// block.
void BM_ThreePassLoopReusedBuffers(benchmark::State& state)
{
    Source();
    BFImageBufferPtr const destination = MakeImage();
    BFImageBufferPtr const first = MakeImage();
    BFImageBufferPtr const second = MakeImage();
    for (auto _ : state)
    {
        WholeImagePass(*Source(), *first, Op::Offset, 0.05f);
        WholeImagePass(*first, *second, Op::Gain, 0.9f);
        WholeImagePass(*second, *destination, Op::Knee, 0.7f);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea.Area() * 3 * 4);
}
BENCHMARK(BM_ThreePassLoopReusedBuffers)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The framework's design without the framework: full-width bands of the
// given rows, each stage one pass over the band into a band-sized
// intermediate reused from band to band, eight threads that meet at a
// barrier after every stage of every band. The bound for the block-wise run
// at that block size: what is left above it is the framework's own cost.
class SpinBarrier
{
public:
    explicit SpinBarrier(int count_) : count(count_) {}
    void Wait()
    {
        int const generation = passed.load(std::memory_order_acquire);
        if (arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
        {
            arrived.store(0, std::memory_order_relaxed);
            passed.fetch_add(1, std::memory_order_release);
            return;
        }
        while (passed.load(std::memory_order_acquire) == generation)
            std::this_thread::yield();
    }

private:
    int const count;
    std::atomic<int> arrived{0};
    std::atomic<int> passed{0};
};

void BM_BandedThreePassLoop(benchmark::State& state)
{
    int const rows = int(state.range(0));
    BFImageBufferPtr const destination = MakeImage();
    BFImageBuffer const& source = *Source();
    IntRect const band(0, 0, kWidth, rows);
    BFImageBufferPtr const first = std::make_shared<BFImageBuffer>(PixelOrganization(), band, 4, false);
    BFImageBufferPtr const second = std::make_shared<BFImageBuffer>(PixelOrganization(), band, 4, false);
    for (auto _ : state)
    {
        SpinBarrier barrier(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int top = 0; top < kHeight; top += rows)
                {
                    int const height = std::min(rows, kHeight - top);
                    int const from = height * t / kThreads;
                    int const to = height * (t + 1) / kThreads;
                    for (int y = from; y < to; ++y)
                    {
                        float const* in = static_cast<float const*>(source(Vector2<int>(0, top + y), 0));
                        float* out = static_cast<float*>((*first)(Vector2<int>(0, y), 0));
                        for (int i = 0; i < kWidth * 3; ++i)
                            out[i] = Offset(in[i], 0.05f);
                    }
                    barrier.Wait();
                    for (int y = from; y < to; ++y)
                    {
                        float const* in = static_cast<float const*>((*first)(Vector2<int>(0, y), 0));
                        float* out = static_cast<float*>((*second)(Vector2<int>(0, y), 0));
                        for (int i = 0; i < kWidth * 3; ++i)
                            out[i] = Gain(in[i], 0.9f);
                    }
                    barrier.Wait();
                    for (int y = from; y < to; ++y)
                    {
                        float const* in = static_cast<float const*>((*second)(Vector2<int>(0, y), 0));
                        float* out = static_cast<float*>((*destination)(Vector2<int>(0, top + y), 0));
                        for (int i = 0; i < kWidth * 3; ++i)
                            out[i] = Knee(in[i], 0.7f);
                    }
                    barrier.Wait();
                }
            });
        for (auto& thread : threads)
            thread.join();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea.Area() * 3 * 4);
}
BENCHMARK(BM_BandedThreePassLoop)
    ->MinWarmUpTime(0.2)
    ->ArgName("rows")
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The calling thread's fixed cost of one stage's dispatch: eight tasks that
// do nothing, run through ProcessTasks. A block costs this once per stage.
class EmptyTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;
    void Run() override { benchmark::DoNotOptimize(this); }
};

void BM_DispatchEightEmptyTasks(benchmark::State& state)
{
    SetUpPool();
    RenderParameters parameters;
    parameters.abortTester = nullptr;
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (int t = 0; t < kThreads; ++t)
        tasks.push_back(std::make_shared<EmptyTask>(nullptr, &parameters));
    ActiveItemRenderCacheInterface cache;
    for (auto _ : state)
        if (RenderStage::ProcessTasks(nullptr, cache, tasks).code != 0)
            state.SkipWithError("dispatch failed");
}
BENCHMARK(BM_DispatchEightEmptyTasks)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Re-render in one block after changing only the last stage; the first two
// stages come from the cache. Beside it the full render of the same edit.
void BM_ReRenderLastStageChanged(benchmark::State& state)
{
    SetUpPool();
    BenchLane lane;
    MediaCacheInterface::setInstance(&lane);
    ThreeStagePipeline pipeline(kWidth, true);
    BFImageBufferPtr const destination = MakeImage();
    ActiveItemRenderCacheInterface cache;
    cache.itemId = QUuid::createUuid();
    cache.requestKind = 1;
    RunFramework(&pipeline, destination, cache, Edit(0.7f));
    int step = 0;
    for (auto _ : state)
    {
        float const knee = 0.5f + 0.01f * float(++step % 40);
        if (RunFramework(&pipeline, destination, cache, Edit(knee)) != 0)
            state.SkipWithError("run failed");
        benchmark::ClobberMemory();
    }
    MediaCacheInterface::setInstance(nullptr);
}
BENCHMARK(BM_ReRenderLastStageChanged)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRender(benchmark::State& state)
{
    SetUpPool();
    ThreeStagePipeline pipeline(kWidth, true);
    BFImageBufferPtr const destination = MakeImage();
    ActiveItemRenderCacheInterface cache;  // unbound: every stage runs
    for (auto _ : state)
    {
        if (RunFramework(&pipeline, destination, cache, Edit(0.7f)) != 0)
            state.SkipWithError("run failed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRender)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
