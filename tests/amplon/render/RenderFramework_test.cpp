// The enlargement's own render framework: results folded worst first,
// progress over blocks, the block order, and a render driven block by block
// through a job, with abort and the guard against a second render.

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "CombineResults.h"
#include "CreateFilter.h"
#include "Filter.h"
#include "FinalRenderingAbort.h"
#include "FinalRenderingProgress.h"
#include "JoinStageTasks.h"
#include "ParameterKeys.h"
#include "ProcessTask.h"
#include "ProgressRange.h"
#include "RenderJob.h"
#include "RenderPipeline.h"
#include "RenderTestSupport.h"
#include "RunStageTasks.h"
#include "RunStages.h"
#include "SyntheticImages.h"
#include "TileRenderStageTask.h"

using namespace amplon;
using namespace amplon::test;

namespace {

BFResult Fold(std::initializer_list<int> results)
{
    BFResult a;
    for (int r : results)
        CombineResults(a, BFResult(r));
    return a;
}

// Fills its block with the block's index + 1 (8-bit), or waits for the abort
// in the block it is told to.
class FillTask : public TileRenderStageTask<unsigned char>
{
public:
    FillTask(RenderStage<unsigned char>* stage, RenderContext<unsigned char>* context, int waitInBlock)
        : TileRenderStageTask(stage, context), waitIn(waitInBlock)
    {
    }
    void Run() override
    {
        RenderContext<unsigned char>& c = *context;
        c.abortTester->ThrowIfAbortRequested();
        if (c.blockIndex == waitIn)
            for (;;)
            {
                c.abortTester->ThrowIfAbortRequested();
                progressSink->UpdateProgress(0.5);
                QThread::msleep(2);
            }
        c.output->Fill(static_cast<unsigned char>(c.blockIndex + 1), c.output->area);
        progressSink->UpdateProgress(1.0);
    }
    int waitIn;
};

class FillStage : public RenderStage<unsigned char>
{
public:
    using RenderStage::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(int, RenderContext<unsigned char>& c) override
    {
        return {std::make_shared<FillTask>(this, &c, waitInBlock)};
    }
    void RequiredInputArea(IntRect const&, IntRect const&, RenderContext<unsigned char>&, Vector2<int>&, IntRect&) override {}
    double RelativeCost(RenderContext<unsigned char>&) override { return 1.0; }
    int waitInBlock = -1;
};

// A filter whose 8-bit pipeline is the framework's base one (blocks of
// 1000) with one filling stage; its output is the source size.
class FillFilter : public Filter
{
public:
    FillFilter()
    {
        auto stage = std::make_shared<FillStage>(&fillPipeline);
        fill = stage.get();
        fillPipeline.stages.push_back(stage);
    }
    QString fullProductName() const override { return QStringLiteral("Fill"); }
    void registerParameters() override {}
    QString filterName() const override { return QStringLiteral("Fill"); }
    RenderPipeline<unsigned char>* pipeline() override { return &fillPipeline; }
    RenderPipeline<unsigned short>* pipeline16() override { return nullptr; }
    QString previousVersionFolder(QString const&) const override { return QString(); }

    RenderPipeline<unsigned char> fillPipeline;
    FillStage* fill = nullptr;
};

struct FillRender
{
    explicit FillRender(IntRect const& area)
    {
        filter = std::make_shared<FillFilter>();
        auto source = std::make_shared<Image<unsigned char>>(Rgb(), area);
        source->Fill(0, area);
        output = std::make_shared<Image<unsigned char>>(Rgb(), area);
        output->Fill(0, area);
        host = std::make_unique<RecordingHost>(source, output);
        job.host = host.get();
        job.delegate = &delegate;
        job.filter = filter;
        job.pixelOrganization = Rgb();
        job.sourceArea = job.renderArea = job.wholeSourceArea = area;
        job.parameters.insert(keys::SharpenAmount, 40);
    }

    std::shared_ptr<FillFilter> filter;
    std::shared_ptr<Image<unsigned char>> output;
    std::unique_ptr<RecordingHost> host;
    RecordingDelegate delegate;
    RenderJob job;
};

} // namespace

TEST(CombineResults, TheMostSevereResultWinsWhateverTheOrder)
{
    EXPECT_EQ(Fold({}).code, 0);
    EXPECT_EQ(Fold({0, 0}).code, 0);
    EXPECT_EQ(Fold({1, -108}).code, -108);
    EXPECT_EQ(Fold({-108, 1}).code, -108);
    EXPECT_EQ(Fold({1, -1}).code, -1);
    EXPECT_EQ(Fold({-1, 1, 0}).code, -1);
    EXPECT_EQ(Fold({0, 1, 0}).code, 1);
    // Codes outside the four leave the fold alone.
    EXPECT_EQ(Fold({1, 7}).code, 1);
}

TEST(ProcessTask, TurnsHowATaskEndsIntoItsCode)
{
    struct Throws : RenderStageTask<unsigned char>
    {
        explicit Throws(int k) : RenderStageTask(nullptr, nullptr), kind(k) {}
        void Run() override
        {
            if (kind == 1)
                throw RenderAbortException();
            if (kind == 2)
                throw std::bad_alloc();
            if (kind == 3)
                throw std::runtime_error("no");
        }
        int kind;
    };
    ProcessTask<unsigned char> process;
    EXPECT_EQ(process(std::make_shared<Throws>(0)).code, 0);
    EXPECT_EQ(process(std::make_shared<Throws>(1)).code, 1);
    EXPECT_EQ(process(std::make_shared<Throws>(2)).code, -108);
    EXPECT_EQ(process(std::make_shared<Throws>(3)).code, -1);
}

TEST(FinalRenderingProgress, WeightsBlocksByAreaAndNeverGoesBack)
{
    // Blocks of areas 3 and 1: 0.5 of the first is floor(1000 x 0.5 x 0.75 + 0.5) = 375.
    FinalRenderingProgress progress({IntRect(0, 0, 3, 1), IntRect(3, 0, 4, 1)});
    progress.UpdateProgress(0.5);
    EXPECT_EQ(progress.Reported(), 375);
    progress.UpdateProgress(0.4);
    EXPECT_EQ(progress.Reported(), 375);
    // The second block starts from the first's 750: 750 + 0.5 x 250 = 875.
    progress.FinishBlock(0);
    progress.UpdateProgress(0.5);
    EXPECT_EQ(progress.Reported(), 875);
    progress.UpdateProgress(1.0);
    EXPECT_EQ(progress.Reported(), 1000);
}

TEST(RenderPipeline, BaseBlocksRunFromTheBottomRowUp)
{
    RenderPipeline<unsigned char> pipeline;
    std::vector<IntRect> const expected = {IntRect(0, 200, 1000, 1200), IntRect(1000, 200, 2000, 1200),
                                           IntRect(2000, 200, 2500, 1200), IntRect(0, 0, 1000, 200),
                                           IntRect(1000, 0, 2000, 200), IntRect(2000, 0, 2500, 200)};
    EXPECT_EQ(pipeline.DivideIntoBlocks(IntRect(0, 0, 2500, 1200)), expected);
}

TEST(RunStageTasks, NoTasksFinishWithSuccess)
{
    FinalRenderingProgress progress({IntRect(0, 0, 1, 1)});
    ProgressRange range(progress, 0.0, 1.0);
    EXPECT_EQ(RunStageTasks<unsigned char>({}, range, progress, nullptr).code, 0);
}

// Once a task has failed the run has: the tasks still waiting end unrun.
// On one thread, so the failing first task ends before any other starts.
TEST(RunStageTasks, TheTasksStillWaitingWhenOneFailsEndUnrun)
{
    struct Task : RenderStageTask<unsigned char>
    {
        Task(std::atomic<int>& ran, bool throws) : RenderStageTask(nullptr, nullptr), runs(ran), fails(throws) {}
        void Run() override
        {
            ++runs;
            if (fails)
                throw std::runtime_error("failed");
        }
        std::atomic<int>& runs;
        bool fails;
    };
    std::atomic<int> runs{0};
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> tasks;
    for (int i = 0; i < 6; ++i)
        tasks.push_back(std::make_shared<Task>(runs, i == 0));
    FinalRenderingProgress progress({IntRect(0, 0, 1, 1)});
    ProgressRange range(progress, 0.0, 1.0);
    QThreadPool* pool = QThreadPool::globalInstance();
    int const threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    EXPECT_EQ(RunStageTasks<unsigned char>(tasks, range, progress, nullptr).code, -1);
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(runs, 1);
}

// Two stages run together on two threads: six tasks of a stage, and six of
// the next, each reading the results of two of the first (follower j those
// of j and j + 1). No follower starts before the tasks it reads have ended,
// the followers of a failed task do not run (nor, once it has failed,
// anything still waiting), and the first follower starts as soon as it
// may, long before the first stage's last task.
TEST(RunStageTasks, ATaskStartsOnlyOnceTheTasksItRunsAfterHaveEnded)
{
    struct Log
    {
        std::mutex mutex;
        std::condition_variable changed;
        int clock = 0;
        bool followerStarted = false;
    };
    // The first follower says when it starts; the first stage's third and
    // fourth tasks hold until then (or a long while), so that the order of
    // the starts follows from what the run picks and not from how long a
    // loaded machine leaves a worker waiting.
    struct Timed : RenderStageTask<unsigned char>
    {
        Timed(Log& shared, bool throws) : RenderStageTask(nullptr, nullptr), log(shared), fails(throws) {}
        void Run() override
        {
            {
                std::unique_lock<std::mutex> lock(log.mutex);
                start = ++log.clock;
                if (startsFollowers) {
                    log.followerStarted = true;
                    log.changed.notify_all();
                }
                if (waitsForFollower)
                    log.changed.wait_for(lock, std::chrono::seconds(10), [this] { return log.followerStarted; });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            std::lock_guard<std::mutex> lock(log.mutex);
            end = ++log.clock;
            if (fails)
                throw std::runtime_error("failed");
        }
        Log& log;
        bool fails;
        bool startsFollowers = false;
        bool waitsForFollower = false;
        int start = 0;
        int end = 0;
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    int const threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    for (int round = 0; round < 5; ++round)
    {
        Log log;
        std::vector<std::shared_ptr<Timed>> first, second;
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> earlier, later;
        for (int i = 0; i < 6; ++i)
        {
            first.push_back(std::make_shared<Timed>(log, i == 3));
            earlier.push_back(first.back());
        }
        for (int j = 0; j < 6; ++j)
        {
            second.push_back(std::make_shared<Timed>(log, false));
            second.back()->after = {first[j].get()};
            if (j + 1 < 6)
                second.back()->after.push_back(first[j + 1].get());
            later.push_back(second.back());
        }
        second[0]->startsFollowers = true;
        first[2]->waitsForFollower = first[3]->waitsForFollower = true;
        FinalRenderingProgress progress({IntRect(0, 0, 1, 1)});
        ProgressRange range(progress, 0.0, 1.0);
        auto joined = JoinStageTasks<unsigned char>(std::move(earlier), std::move(later));
        EXPECT_EQ(RunStageTasks<unsigned char>(std::move(joined), range, progress, nullptr).code, -1);
        EXPECT_GT(first[3]->end, 0);
        for (int j = 0; j < 6; ++j)
        {
            bool const readsFailed = j == 2 || j == 3;
            if (readsFailed) {
                EXPECT_EQ(second[j]->start, 0) << "follower " << j;
            }
            for (RenderStageTask<unsigned char> const* before : second[j]->after) {
                if (second[j]->start > 0) {
                    EXPECT_GT(second[j]->start, static_cast<Timed const*>(before)->end) << "follower " << j;
                }
            }
        }
        EXPECT_GT(second[0]->start, 0);
        if (first[4]->start > 0) {
            EXPECT_LT(second[0]->start, first[4]->start);
        }
    }
    pool->setMaxThreadCount(threads);
}

// A stage reading the source over the whole block: the block holds that
// input before the stage's tasks run only when the stage starts from it.
TEST(RunStages, CopiesTheInputIntoTheBlockOnlyForStagesThatStartFromIt)
{
    struct ReadingStage : RenderStage<unsigned char>
    {
        ReadingStage(RenderPipeline<unsigned char>* owner, bool starts) : RenderStage(owner), startsFromInput(starts) {}
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(int, RenderContext<unsigned char>&) override
        {
            return {};
        }
        void RequiredInputArea(IntRect const& block, IntRect const&, RenderContext<unsigned char>&, Vector2<int>&,
                               IntRect& inputArea) override
        {
            inputArea = block;
        }
        double RelativeCost(RenderContext<unsigned char>&) override { return 1.0; }
        bool StartsFromInput() const override { return startsFromInput; }
        bool startsFromInput;
    };
    struct Source
    {
        std::shared_ptr<Image<unsigned char>> Shared(IntRect const&, Vector2<int> const&) { return nullptr; }
        BFResult Read(Image<unsigned char>& input, Vector2<int> const&)
        {
            input.Fill(0x42, input.area);
            return BFResult(BFResult::kSuccess);
        }
        BFResult ReadSecond(BFImageBuffer&) { return BFResult(BFResult::kFailure); }
        void Copy(Image<unsigned char>& to, Image<unsigned char> const& from, IntRect const& area) { to.CopyFrom(from, area); }
        void Retire(std::shared_ptr<Image<unsigned char>>& input) { input.reset(); }
    };
    for (bool const starts : {true, false})
    {
        RenderPipeline<unsigned char> pipeline;
        pipeline.stages.push_back(std::make_shared<ReadingStage>(&pipeline, starts));
        RenderContext<unsigned char> context;
        context.scaledSourceArea = IntRect(0, 0, 20, 10);
        auto block = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(4, 2, 12, 9));
        block->Fill(7, block->area);
        Source source;
        BFResult const result = RunStages(pipeline, context, Rgb(), block, source,
                                          [](RenderStage<unsigned char>&) { return BFResult(BFResult::kSuccess); });
        ASSERT_EQ(result.code, 0);
        ASSERT_TRUE(context.input);
        EXPECT_EQ(context.input->area, block->area);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(block->PixelAt(4, 2)[c], starts ? 0x42 : 7) << starts;
            EXPECT_EQ(block->PixelAt(11, 8)[c], starts ? 0x42 : 7) << starts;
        }
    }
}

TEST(RenderJob, WritesTheSixBlocksInOrderWithProgressThatNeverDecreases)
{
    FillRender r(IntRect(0, 0, 2500, 1200));
    ASSERT_EQ(r.job.Render().code, 0);
    std::vector<IntRect> const expected = {IntRect(0, 200, 1000, 1200), IntRect(1000, 200, 2000, 1200),
                                           IntRect(2000, 200, 2500, 1200), IntRect(0, 0, 1000, 200),
                                           IntRect(1000, 0, 2000, 200), IntRect(2000, 0, 2500, 200)};
    EXPECT_EQ(r.host->written, expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*r.output->PixelAt(expected[i].left, expected[i].top), i + 1) << i;
    for (size_t i = 1; i < r.delegate.reports.size(); ++i)
        EXPECT_GE(r.delegate.reports[i], r.delegate.reports[i - 1]);
    // A successful render leaves its parameters in the filter.
    EXPECT_EQ(r.filter->parameters.value(keys::SharpenAmount).toInt(), 40);
}

TEST(RenderJob, AbortInTheSecondBlockReturnsAbortedWithTheFirstBlockWritten)
{
    FillRender r(IntRect(0, 0, 2500, 1200));
    r.filter->fill->waitInBlock = 1;
    // The first block's stage is asked once or more; ask to stop soon after.
    r.delegate.abortFromQuestion = 3;
    r.filter->parameters.insert(keys::SharpenAmount, 10);
    EXPECT_EQ(r.job.Render().code, 1);
    ASSERT_EQ(r.host->written.size(), 1u);
    EXPECT_EQ(r.host->written[0], IntRect(0, 200, 1000, 1200));
    EXPECT_EQ(*r.output->PixelAt(0, 200), 1);
    EXPECT_EQ(*r.output->PixelAt(1000, 200), 0);
    EXPECT_EQ(r.filter->parameters.value(keys::SharpenAmount).toInt(), 10);
    // The flag stays set until the next render clears it.
    EXPECT_TRUE(FinalRenderingAbort::IsSet());
    r.filter->fill->waitInBlock = -1;
    r.delegate.abortFromQuestion = 0;
    r.host->written.clear();
    EXPECT_EQ(r.job.Render().code, 0);
    EXPECT_EQ(r.host->written.size(), 6u);
}

TEST(RenderJob, RefusesASecondRenderOfTheSameFilterFromTheWaitLoop)
{
    FillRender r(IntRect(0, 0, 1200, 100));
    struct Reentering : RecordingDelegate
    {
        void UpdateProgress(double f) override
        {
            RecordingDelegate::UpdateProgress(f);
            if (inner && innerResult == 99)
                innerResult = inner->Render().code;
        }
        RenderJob* inner = nullptr;
        int innerResult = 99;
    } delegate;
    FillRender second(IntRect(0, 0, 1200, 100));
    second.job.filter = r.filter;
    delegate.inner = &second.job;
    r.job.delegate = &delegate;
    // Slow the first block down so that the wait loop turns.
    struct SlowTask : TileRenderStageTask<unsigned char>
    {
        using TileRenderStageTask::TileRenderStageTask;
        void Run() override { QThread::msleep(120); }
    };
    struct SlowStage : RenderStage<unsigned char>
    {
        using RenderStage::RenderStage;
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(int, RenderContext<unsigned char>& c) override
        {
            return {std::make_shared<SlowTask>(this, &c)};
        }
        void RequiredInputArea(IntRect const&, IntRect const&, RenderContext<unsigned char>&, Vector2<int>&, IntRect&) override {}
        double RelativeCost(RenderContext<unsigned char>&) override { return 1.0; }
    };
    r.filter->fillPipeline.stages.push_back(std::make_shared<SlowStage>(&r.filter->fillPipeline));
    EXPECT_EQ(r.job.Render().code, 0);
    EXPECT_EQ(delegate.innerResult, -1);
    EXPECT_TRUE(second.host->written.empty());
    // Once the first render is over the filter renders again.
    EXPECT_EQ(second.job.Render().code, 0);
}

TEST(RenderJob, AnUnknownSampleSizeRendersNothing)
{
    FillRender r(IntRect(0, 0, 10, 10));
    r.job.host = nullptr;
    r.job.source = std::make_shared<BFImageBuffer>(Rgb(), IntRect(0, 0, 10, 10), 4);
    EXPECT_EQ(r.job.Render().code, -1);
}

TEST(RenderJob, AWriteSkippedForAnAbortCountsAsAborted)
{
    FillRender r(IntRect(0, 0, 10, 10));
    Image<unsigned char> block(Rgb(), IntRect(0, 0, 10, 10));
    block.Fill(7, block.area);
    FinalRenderingAbort::Set();
    EXPECT_EQ(r.job.WriteOutputPixels(block).code, 1);
    EXPECT_TRUE(r.host->written.empty());
    FinalRenderingAbort::Clear();
    EXPECT_EQ(r.job.WriteOutputPixels(block).code, 0);
    EXPECT_EQ(r.host->written.size(), 1u);
}

TEST(RenderJob, AWriterMayUseTheBlockItIsHandedAsItLikes)
{
    // A host that converts what it is handed in place (as a 16-bit writer
    // scaling to its file's range does): the render must not read a block
    // again once handed over.
    struct Scribbling : RecordingHost
    {
        using RecordingHost::RecordingHost;
        BFResult writeOutputPixels(BFImageBuffer& rendered) override
        {
            BFResult const r = RecordingHost::writeOutputPixels(rendered);
            Image<unsigned char>(rendered).Fill(0xEE, rendered.area);
            return r;
        }
    };
    auto const source = std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 30, 20), [](int x, int y, int c) { return x * 5 + y * 3 + c; }));
    auto render = [&](bool scribble) {
        auto out = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 60, 40));
        std::unique_ptr<RecordingHost> host = scribble ? std::make_unique<Scribbling>(source, out)
                                                       : std::make_unique<RecordingHost>(source, out);
        RenderJob job;
        job.filter = CreateFilter();
        job.filter->setDefaultParameters(job.parameters);
        job.parameters.insert(keys::Width, 60.0);
        job.parameters.insert(keys::Height, 40.0);
        job.pixelOrganization = Rgb();
        job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
        job.host = host.get();
        EXPECT_EQ(job.Render().code, 0);
        return out;
    };
    EXPECT_TRUE(SamePixels(*render(false), *render(true)));
}

TEST(RenderJob, ReadsItsOwnSourceAtTheAskedSizeAndSampleSize)
{
    auto source = std::make_shared<Image<unsigned short>>(MakeImage<unsigned short>(
        Rgb(), IntRect(0, 0, 40, 30), [](int x, int, int c) { return c == 0 ? 32768 : (c == 1 ? 16384 : x * 800); }));
    RenderJob job;
    job.source = source;
    // 16-bit to 8: 32768 -> 255, 16384 -> (16384 x 255 + 16384) >> 15 = 128.
    Image<unsigned char> eight(Rgb(), IntRect(5, 5, 15, 10));
    ASSERT_EQ(job.ReadSourcePixels(eight, Vector2<int>(40, 30)).code, 0);
    EXPECT_EQ(eight.PixelAt(5, 5)[0], 255);
    EXPECT_EQ(eight.PixelAt(5, 5)[1], 128);
    // At half size the source is scaled into the buffer's rectangle.
    Image<unsigned short> half(Rgb(), IntRect(0, 0, 20, 15));
    ASSERT_EQ(job.ReadSourcePixels(half, Vector2<int>(20, 15)).code, 0);
    EXPECT_EQ(half.PixelAt(10, 7)[0], 32768);
    EXPECT_NEAR(half.PixelAt(10, 7)[2], 20.5 * 800, 800);
    Image<unsigned char> halfEight(Rgb(), IntRect(0, 0, 20, 15));
    ASSERT_EQ(job.ReadSourcePixels(halfEight, Vector2<int>(20, 15)).code, 0);
    EXPECT_EQ(halfEight.PixelAt(10, 7)[1], 128);
    // Without a source there is nothing to read.
    job.source = nullptr;
    EXPECT_EQ(job.ReadSourcePixels(half, Vector2<int>(20, 15)).code, -1);
}

// The job's own source is handed to a stage in place when the stage reads
// it at its own size in the render's layout; any other read gets a copy.
TEST(RenderJob, SharesItsOwnSourceOnlyWhereAStageReadsItAsItIs)
{
    IntRect const whole(0, 0, 40, 30);
    auto const rgb = std::make_shared<Image<unsigned char>>(Rgb(), whole);
    auto const rgba = std::make_shared<Image<unsigned char>>(Rgba(), whole);
    struct Case
    {
        char const* name;
        std::shared_ptr<Image<unsigned char>> source;
        IntRect area;
        Vector2<int> size;
        bool viaHost;
        bool shared;
    };
    Case const cases[] = {
        {"whole", rgb, whole, Vector2<int>(40, 30), false, true},
        {"part", rgb, IntRect(5, 4, 25, 30), Vector2<int>(40, 30), false, true},
        {"scaled", rgb, IntRect(0, 0, 20, 15), Vector2<int>(20, 15), false, false},
        {"beyond", rgb, IntRect(30, 0, 41, 30), Vector2<int>(40, 30), false, false},
        {"other channels", rgba, whole, Vector2<int>(40, 30), false, false},
        {"host", rgb, whole, Vector2<int>(40, 30), true, false},
    };
    for (Case const& c : cases)
    {
        RenderJob job;
        RecordingHost host(c.source, c.source);
        job.host = c.viaHost ? &host : nullptr;
        job.source = c.source;
        job.pixelOrganization = Rgb();
        auto const view = job.SharedSource<unsigned char>(c.area, c.size);
        EXPECT_EQ(bool(view), c.shared) << c.name;
        if (view)
        {
            EXPECT_EQ(view->area, c.area) << c.name;
            EXPECT_EQ(view->PixelAt(c.area.left, c.area.top), c.source->PixelAt(c.area.left, c.area.top)) << c.name;
        }
    }
}

TEST(RenderJob, AFailedWriteEndsTheRenderWithTheWritersResult)
{
    struct FailsSecond : RecordingHost
    {
        using RecordingHost::RecordingHost;
        BFResult writeOutputPixels(BFImageBuffer& rendered) override
        {
            if (written.size() == 1)
                return BFResult(BFResult::kOutOfMemory);
            return RecordingHost::writeOutputPixels(rendered);
        }
    };
    FillRender r(IntRect(0, 0, 2500, 1200));
    FailsSecond host(r.host->source, r.output);
    r.job.host = &host;
    EXPECT_EQ(r.job.Render().code, -108);
    EXPECT_EQ(host.written.size(), 1u);
    EXPECT_FALSE(r.filter->parameters.contains(keys::SharpenAmount));
}

// Without a host the blocks land in the caller's buffer, whether it is an
// image of the output's size or a window into a wider and taller one (rows
// longer than a block's): each block's pixels in its place, nothing outside.
TEST(RenderJob, TheCallersBufferGetsEveryBlockInItsPlaceWhateverItsRowLength)
{
    IntRect const area(0, 0, 2500, 1200);
    struct Case
    {
        char const* name;
        IntRect holder;  // the image the buffer is a window of
    };
    Case const cases[] = {{"own size", area}, {"window", IntRect(-7, -3, 2600, 1250)}};
    for (Case const& c : cases)
    {
        FillRender r(area);
        auto holder = std::make_shared<Image<unsigned char>>(Rgb(), c.holder);
        holder->Fill(0x5A, c.holder);
        r.job.host = nullptr;
        r.job.source = r.host->source;
        r.job.outputBuffer = std::make_shared<BFImageBuffer>(*holder, area);
        ASSERT_EQ(r.job.Render().code, 0) << c.name;
        // Blocks of 1000 from the bottom row up: the fills 1 .. 6.
        struct Probe
        {
            int x, y, value;
        };
        Probe const probes[] = {{0, 200, 1},    {999, 1199, 1}, {1000, 200, 2}, {2499, 1199, 3},
                                {0, 0, 4},      {1999, 199, 5}, {2000, 0, 6},   {2499, 199, 6}};
        for (Probe const& p : probes)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(holder->PixelAt(p.x, p.y)[ch], p.value) << c.name << " " << p.x << "," << p.y;
        if (c.holder != area)
        {
            EXPECT_EQ(*holder->PixelAt(-1, 0), 0x5A) << c.name;
            EXPECT_EQ(*holder->PixelAt(2500, 1199), 0x5A) << c.name;
            EXPECT_EQ(*holder->PixelAt(0, 1200), 0x5A) << c.name;
            EXPECT_EQ(*holder->PixelAt(0, -1), 0x5A) << c.name;
        }
    }
}

TEST(RenderJob, AMaskWithoutItsFullSizeSourceFailsBeforeAnyBlock)
{
    FillRender r(IntRect(0, 0, 1200, 100));
    auto source = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 1200, 100));
    source->Fill(5, source->area);
    r.job.host = nullptr;
    r.job.source = source;
    r.job.outputBuffer = r.output;
    auto mask = std::make_shared<SingleChannelImage<unsigned char>>(
        MakePlane<unsigned char>(IntRect(0, 0, 1200, 100), [](int, int) { return 255; }));
    r.job.scaledMaskSource = mask;
    EXPECT_EQ(r.job.Render().code, -1);
    EXPECT_EQ(*r.output->PixelAt(0, 0), 0);
    r.job.maskSource = mask;
    EXPECT_EQ(r.job.Render().code, 0);
    EXPECT_EQ(*r.output->PixelAt(0, 0), 1);
}
