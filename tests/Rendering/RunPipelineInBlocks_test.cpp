/*
 * Sends small pipelines through RunPipelineInBlocks and checks the status, the rendered samples
 * and what the stages see on the way. A test gives TestPipeline a build callback that adds the
 * stages, puts the images and the edit values into a PipelineRunRequest and hands both to RunTest.
 * Hooks on the stages run before a tile and read the RenderParameters or provoke aborts and
 * exceptions from inside the run, so what they capture by reference must outlive it. The status is
 * 0 for success, 1 for an abort, -108 for lack of memory and -1 for other failures.
 */
#include "ActiveItemRenderCacheInterface.h"
#include "FakeMediaCache.h"
#include "ImageMediaItem.h"
#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "ProgressAbortDelegate.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"
#include "TestStages.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace {

constexpr int kOffset = fourCharCode("TsOf");
constexpr int kGain = fourCharCode("TsGn");

// The stages find their amounts under these keys. Both defaults are exact in binary floating
// point.
MediaParams TestEdit(double offset = 0.25, double gain = 0.5)
{
    MediaParams params;
    params.setValue(0, kOffset, offset);
    params.setValue(0, kGain, gain);
    return params;
}

// The parameters passed in are not used, so callers may hand over empty ones; the amounts come
// from the edit in the request. The order matters to tests that reach for a stage by index: 0 is
// the offset, 1 the blur, 2 the gain.
void BuildThreeStages(TestPipeline& self, const MediaParams&)
{
    self.stages.push_back(std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, false));
    self.stages.push_back(std::make_shared<BoxBlurStage>(&self, "Blur", 0, 0, false));
    self.stages.push_back(std::make_shared<GainStage>(&self, "Gain", kGain, 0, false));
}

// Keeps the reported fractions in order of arrival, with the block each belongs to at the same
// index of the second list. The lock keeps the two lists in step if reports come from several
// threads.
class RecordingDelegate : public ProgressAbortDelegate
{
public:
    void UpdateProgress(double fraction) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(fraction);
        blocks.push_back(block);
    }
    std::mutex mutex;
    std::vector<double> values;
    std::vector<int> blocks;
    // Set by the stage hooks before a tile runs and stored with the next fraction that is
    // reported.
    int block = 0;
};

int RunTest(TestPipeline* pipeline, PipelineRunRequest& request)
{
    // The deleter does nothing because the tests keep their pipelines on the stack; a normal one
    // would delete an object that was not allocated with new. It also lets a test read the
    // pipeline's counters after the run.
    std::shared_ptr<RenderPipeline> held(pipeline, [](RenderPipeline*) {});
    return RunPipelineInBlocks(request, held);
}

class StripCounts : public ::testing::TestWithParam<int>
{
};

TEST_P(StripCounts, BlockWiseRunEqualsWholeRunBitForBit)
{
    // Neither 61 nor 47 divides evenly by 3 or 8, so the image cannot be cut into equal strips of
    // whole pixels.
    auto source = MakePatternImage(IntRect(0, 0, 61, 47));
    MediaParams const edit = TestEdit();
    ActiveItemRenderCacheInterface cache;

    auto whole = MakeFloatImage(source->area, -1.0f);
    TestPipeline wholePipeline(BuildThreeStages, 1);
    PipelineRunRequest wholeRequest = MakeRunRequest(source, whole, &cache, 1, edit);
    ASSERT_EQ(RunTest(&wholePipeline, wholeRequest), 0);

    int const strips = GetParam();
    // Filled with -1, so that a part the run with several strips leaves unwritten shows up as a
    // difference from the whole run.
    auto tiled = MakeFloatImage(source->area, -1.0f);
    TestPipeline tiledPipeline(BuildThreeStages, strips);
    PipelineRunRequest tiledRequest = MakeRunRequest(source, tiled, &cache, strips, edit);
    ASSERT_EQ(RunTest(&tiledPipeline, tiledRequest), 0);

    EXPECT_TRUE(SameSamples(*whole, *tiled));
    // The blur is counted once per block, which proves that the image really was rendered in that
    // many pieces.
    EXPECT_EQ(tiledPipeline.processed.value("Blur"), strips);
}

INSTANTIATE_TEST_SUITE_P(Strips, StripCounts, ::testing::Values(1, 3, 8));

// A stage may write over its input only when nothing but the run holds it:
// never the block's input image, always a result the stage before made and
// nobody kept.
TEST(RunPipelineInBlocks, OnlyAnInputNothingElseHoldsIsWritable)
{
    auto source = MakePatternImage(IntRect(0, 0, 40, 30));
    std::mutex mutex;
    QMap<QString, bool> writable;
    BFImageBufferPtr keptByOffset;
    auto build = [&](TestPipeline& self, const MediaParams&) {
        BuildThreeStages(self, MediaParams());
        for (const auto& stage : self.stages) {
            auto* perPixel = static_cast<PerPixelStage*>(stage.get());
            const QString name = stage->name;
            // The name is captured by copy because it ends with each turn of the loop, long before
            // the hook runs; the other captures are locals of the test and live on.
            perPixel->beforeTile = [&, name](RenderParameters& p, int) {
                std::lock_guard<std::mutex> lock(mutex);
                writable[name] = p.currentInputWritable;
                // The offset's result also held here: the blur must not write over it.
                if (name == QLatin1String("Offset") && keptByOffset == nullptr && p.currentOutput)
                    keptByOffset = p.currentOutput;
            };
        }
    };
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        writable.clear();
        // Starting from null lets the hook store the offset's output, which gives that image a
        // second owner. In the other case a dummy image fills the pointer, so the hook keeps
        // nothing.
        keptByOffset = keep ? nullptr : MakeFloatImage(IntRect(0, 0, 1, 1));
        ActiveItemRenderCacheInterface cache;
        auto destination = MakeFloatImage(source->area, -1.0f);
        TestPipeline pipeline(build, 1);
        PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 2, TestEdit());
        ASSERT_EQ(RunTest(&pipeline, request), 0);
        EXPECT_FALSE(writable.value("Offset"));
        // The blur's input is the offset's result, so it is writable only if the hook did not keep
        // it. The gain reads the blur's result, which nobody else holds in either case, while the
        // offset reads the source that the test itself still owns.
        EXPECT_EQ(writable.value("Blur"), !keep);
        EXPECT_TRUE(writable.value("Gain"));
    }
}

// A request that lets its source go: the source is read only into the first
// image a stage makes, so in the last block the run lets it go, and a source
// the caller handed over is freed before the later stages run; they still
// see its description. The stage that reads a handed-over source in the last
// block may give its rows back. A request that does not keeps its source
// and runs again to the same result.
TEST(RunPipelineInBlocks, AHandedOverSourceIsFreedOnceTheFirstStageMadeItsImage)
{
    struct Case
    {
        int blocks;
        bool callerKeeps;
        bool release;
    };
    for (Case const c : {Case{1, false, true}, Case{3, false, true}, Case{1, true, true}, Case{3, true, true},
                         Case{1, false, false}, Case{3, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks, caller keeps " << c.callerKeeps << ", release "
                                        << c.release);
        auto source = MakePatternImage(IntRect(0, 0, 40, 30));
        // A marker that the blur's hook looks for, to show that the description can still be read
        // once the image itself may be gone.
        source->organization.colorSpace = 1003;
        // A deep copy, since the source may not survive the run and both the expected result and
        // the check for changes need its samples.
        auto const untouched = MakeFloatImage(source->area);
        untouched->CopyFrom(untouched->area, *source);
        // Watches the source without owning it; a shared pointer here would keep it alive and
        // spoil the cases that expect it to be freed.
        std::weak_ptr<BFImageBuffer> const watched = source;
        std::mutex mutex;
        QMap<int, bool> aliveAtBlur;
        QMap<int, int> spaceSeenByBlur;
        QMap<QString, bool> readOnce;
        auto build = [&](TestPipeline& self, const MediaParams&) {
            BuildThreeStages(self, MediaParams());
            for (const auto& stage : self.stages) {
                const QString name = stage->name;
                static_cast<PerPixelStage&>(*stage).beforeTile = [&, name](RenderParameters& p, int) {
                    std::lock_guard<std::mutex> lock(mutex);
                    // The key joins stage and block, for example "Offset0" or "Blur2". Two tasks
                    // per stage may call the hook at the same time, hence the lock.
                    readOnce[name + QString::number(p.blockIndex)] = p.currentInputReadOnce;
                    if (name != QLatin1String("Blur"))
                        return;
                    aliveAtBlur[p.blockIndex] = !watched.expired();
                    // -1 stands for a missing input image, so that case fails the comparison with
                    // 1003 and does not crash.
                    spaceSeenByBlur[p.blockIndex] = p.inputImage ? p.inputImage->organization.colorSpace : -1;
                };
            }
        };
        ActiveItemRenderCacheInterface cache;
        auto destination = MakeFloatImage(source->area, -1.0f);
        TestPipeline pipeline(build, c.blocks);
        // The request holds a reference of its own. When the caller does not keep the source, the
        // reset that follows leaves the request as its owner.
        PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 2, TestEdit());
        request.releaseSource = c.release;
        if (!c.callerKeeps)
            source.reset();
        ASSERT_EQ(RunTest(&pipeline, request), 0);

        // Both conditions are needed: with a release but a caller that keeps its pointer, the run
        // lets go and the image stays alive all the same.
        bool const freed = c.release && !c.callerKeeps;
        for (int b = 0; b < c.blocks; ++b) {
            bool const lastBlock = b + 1 == c.blocks;
            // With three blocks the source must still be there for blocks 0 and 1, because a later
            // block reads it again; only in block 2 may it be gone by the time the blur runs.
            EXPECT_EQ(aliveAtBlur.value(b), !freed || !lastBlock) << "block " << b;
            EXPECT_EQ(spaceSeenByBlur.value(b), 1003) << "block " << b;
            // Only the offset in the last block may treat its input as read for the last time, and
            // only if nobody else holds the source.
            EXPECT_EQ(readOnce.value("Offset" + QString::number(b)), freed && lastBlock) << "block " << b;
            EXPECT_FALSE(readOnce.value("Blur" + QString::number(b))) << "block " << b;
            EXPECT_FALSE(readOnce.value("Gain" + QString::number(b))) << "block " << b;
        }
        EXPECT_EQ(watched.expired(), freed);
        if (!watched.expired()) {
            EXPECT_TRUE(SameSamples(*watched.lock(), *untouched));
        }
        if (!c.release) {
            // The same request once more: the same source, the same result.
            auto again = MakeFloatImage(untouched->area, -1.0f);
            // Only the destination is exchanged, so the rest of the request must have come through
            // the first run fit for use.
            request.destination = again;
            ASSERT_EQ(RunTest(&pipeline, request), 0);
            EXPECT_TRUE(SameSamples(*again, *destination));
        }

        // The reference is rendered from the copy in one block with one task, so neither the
        // number of blocks nor the release may change a sample.
        auto expected = MakeFloatImage(untouched->area, -1.0f);
        TestPipeline plain(BuildThreeStages, 1);
        PipelineRunRequest plainRequest = MakeRunRequest(untouched, expected, &cache, 1, TestEdit());
        ASSERT_EQ(RunTest(&plain, plainRequest), 0);
        EXPECT_TRUE(SameSamples(*destination, *expected));
    }
}

TEST(RunPipelineInBlocks, AbortBetweenTilesGivesOne)
{
    auto source = MakePatternImage(IntRect(0, 0, 40, 40));
    auto destination = MakeFloatImage(source->area);
    auto delegate = std::make_shared<ProgressAbortDelegate>();
    TestPipeline pipeline([&](TestPipeline& self, const MediaParams& params) {
        BuildThreeStages(self, params);
        // The abort is requested by the first stage's own tile while the run is under way, not
        // before it. It must come back as status 1 and not as an exception, and the gain must
        // never start.
        static_cast<PerPixelStage&>(*self.stages[0]).beforeTile = [delegate](RenderParameters&, int tile) {
            if (tile == 0)
                delegate->SetAbortRequested(true);
        };
    });
    ActiveItemRenderCacheInterface cache;
    PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 4, TestEdit(), delegate);
    EXPECT_EQ(RunTest(&pipeline, request), 1);
    EXPECT_EQ(pipeline.processed.value("Gain"), 0);
}

struct ThrowCase
{
    const char* what;
    std::function<void()> thrower;
    int expected;
};

// The parameter is an index into the list of cases inside the test, so that list and the values of
// the instantiation must be kept in step.
class StageThrows : public ::testing::TestWithParam<int>
{
};

TEST_P(StageThrows, MapsToStatus)
{
    std::vector<ThrowCase> const cases{
        {"bad_alloc", [] { throw std::bad_alloc(); }, -108},
        {"abort", [] { throw RenderAbortException(); }, 1},
        {"other", [] { throw std::runtime_error("x"); }, -1},
    };
    ThrowCase const& c = cases[size_t(GetParam())];
    auto source = MakePatternImage(IntRect(0, 0, 32, 32));
    auto destination = MakeFloatImage(source->area);
    // Once with a single task and once with six, since the status must not depend on how the
    // stage's work is divided.
    for (int taskCount : {1, 6})
    {
        TestPipeline pipeline([&](TestPipeline& self, const MediaParams& params) {
            BuildThreeStages(self, params);
            // Stage 1 is the blur, so the failure comes after one stage has succeeded, and the
            // gain behind it must not be processed. The reference to the case is valid because the
            // list lives until the test ends.
            static_cast<PerPixelStage&>(*self.stages[1]).beforeTile = [&c](RenderParameters&, int tile) {
                if (tile == 0)
                    c.thrower();
            };
        });
        ActiveItemRenderCacheInterface cache;
        PipelineRunRequest request = MakeRunRequest(source, destination, &cache, taskCount, TestEdit());
        EXPECT_EQ(RunTest(&pipeline, request), c.expected) << c.what << " tasks " << taskCount;
        EXPECT_EQ(pipeline.processed.value("Gain"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Exceptions, StageThrows, ::testing::Values(0, 1, 2));

// An exception outside the tasks (here while the stage divides its work) is
// a failure, never success over a half-rendered destination.
class ThrowingDivideStage : public OffsetStage
{
public:
    using OffsetStage::OffsetStage;
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int, RenderParameters*) override
    {
        throw std::runtime_error("cannot divide");
    }
};

TEST(RunPipelineInBlocks, UnexpectedExceptionIsFailure)
{
    auto source = MakePatternImage(IntRect(0, 0, 16, 16));
    auto destination = MakeFloatImage(source->area);
    TestPipeline pipeline([](TestPipeline& self, const MediaParams&) {
        // A working stage comes first, so the run is already under way when the second one throws.
        self.stages.push_back(std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, false));
        self.stages.push_back(std::make_shared<ThrowingDivideStage>(&self, "Broken", 0, 0, false));
    });
    ActiveItemRenderCacheInterface cache;
    PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 2, TestEdit());
    EXPECT_EQ(RunTest(&pipeline, request), -1);
}

TEST(RunPipelineInBlocks, MissingSourceOrAreaFails)
{
    auto source = MakePatternImage(IntRect(0, 0, 16, 16));
    ActiveItemRenderCacheInterface cache;
    {
        TestPipeline pipeline(BuildThreeStages);
        PipelineRunRequest request = MakeRunRequest(source, MakeFloatImage(source->area), &cache, 1, TestEdit());
        request.source.reset();
        EXPECT_EQ(RunTest(&pipeline, request), -1);
        // The same request and pipeline are used again after the failure: once the source is back,
        // the run must succeed.
        request.source = source;
        request.cache = nullptr;  // treated as an unbound cache
        EXPECT_EQ(RunTest(&pipeline, request), 0);
    }
    {
        // The area to render lies outside the destination.
        TestPipeline pipeline(BuildThreeStages);
        // The source covers 0 to 16 and this destination 100 to 110, so they share no pixel. The
        // fill of 7 shows that the failed run wrote nothing at the point sampled, and no stage may
        // have been processed.
        auto destination = MakeFloatImage(IntRect(100, 100, 110, 110), 7.0f);
        PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 1, TestEdit());
        EXPECT_EQ(RunTest(&pipeline, request), -1);
        EXPECT_EQ(SampleAt(*destination, 105, 105, 0), 7.0f);
        EXPECT_EQ(pipeline.processed.value("Offset"), 0);
    }
    {
        // Without destination the stages still run once.
        TestPipeline pipeline([](TestPipeline& self, const MediaParams&) {
            self.stages.push_back(std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, false));
        });
        PipelineRunRequest request = MakeRunRequest(source, nullptr, &cache, 1, TestEdit());
        EXPECT_EQ(RunTest(&pipeline, request), 0);
        EXPECT_EQ(pipeline.processed.value("Offset"), 1);
    }
}

TEST(RunPipelineInBlocks, ProgressIsWeighedByBlockAndCost)
{
    class CostlyGain : public GainStage
    {
    public:
        using GainStage::GainStage;
        // Three times the cost of the offset, whose share of each block is therefore 1 / (1 + 3) =
        // 1/4.
        double RelativeCost(const RenderParameters&) override { return 3.0; }
    };
    auto source = MakePatternImage(IntRect(0, 0, 300, 200));
    auto destination = MakeFloatImage(source->area);
    auto delegate = std::make_shared<RecordingDelegate>();
    TestPipeline pipeline([&](TestPipeline& self, const MediaParams&) {
        auto offset = std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, false);
        auto gain = std::make_shared<CostlyGain>(&self, "Gain", kGain, 0, false);
        // Tells the delegate which block is being worked on, so that the fractions can be sorted
        // by block afterwards.
        auto note = [delegate](RenderParameters& p, int) { delegate->block = p.blockIndex; };
        offset->beforeTile = note;
        gain->beforeTile = note;
        self.stages = {offset, gain};
    });
    // The blocks hold 100 * 100 = 10000 and 300 * 100 = 30000 pixels. The weights 0.25 and 0.75
    // come from their sum of 40000, not from the 60000 pixels of the image, which the two do not
    // cover completely.
    pipeline.fixedBlocks = {IntRect(0, 0, 100, 100), IntRect(0, 100, 300, 200)};
    ActiveItemRenderCacheInterface cache;
    PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 1, TestEdit(), delegate);
    ASSERT_EQ(RunTest(&pipeline, request), 0);

    // One task per stage, each reporting 1 at its end: the first block gives
    // 0.25 * 1/4 and 0.25, the second 0.25 + 0.75 * 1/4 and 1.
    std::vector<double> const expected{0.0625, 0.25, 0.4375, 1.0};
    ASSERT_EQ(delegate->values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(delegate->values[i], expected[i], 1e-6);
        // The first block may not report beyond its own share of a quarter, whatever its stages
        // cost.
        if (delegate->blocks[i] == 0)
        {
            EXPECT_LE(delegate->values[i], 0.25 + 1e-6);
        }
        // Progress may stand still but must never go back, not even from one block to the next.
        if (i > 0)
        {
            EXPECT_LE(delegate->values[i - 1], delegate->values[i]);
        }
    }
}

// Changes the image size; the stages before it must then work at the full
// size and the ones after it with the request's areas.
class HalvingTransformStage : public OffsetStage
{
public:
    HalvingTransformStage(RenderPipeline* pipeline_) : OffsetStage(pipeline_, "Transform", 0, 0, false) {}
    // Asks for twice the output in both directions and doubles the image size with it. The areas
    // are worked out from the output back to the source, so two such stages turn a wanted 8 by 8
    // into 16 by 16 and then 32 by 32.
    void RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters&, Vector2<int>& size,
                           IntRect& inputArea) override
    {
        size = Vector2<int>(size.x * 2, size.y * 2);
        inputArea = IntRect(outputArea.left * 2, outputArea.top * 2, outputArea.right * 2, outputArea.bottom * 2);
    }
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount, RenderParameters* p) override
    {
        seenOutputArea.push_back(p->outputArea);
        // The result has another size than the input, so the stage brings an image of its own, and
        // does so before the base class divides the work.
        p->currentOutput = MakeFloatImage(p->stageOutputArea);
        return OffsetStage::DivideIntoTasks(taskCount, p);
    }
    // Takes the sample at twice the coordinates without filtering, limited to the last column and
    // row of the input. The parameter value is ignored, so no offset is added here.
    float Compute(const BFImageBuffer& input, int x, int y, int c, double) const override
    {
        return SampleAt(input, std::min(x * 2, input.area.right - 1), std::min(y * 2, input.area.bottom - 1), c);
    }
    std::vector<IntRect> seenOutputArea;
};

TEST(RunPipelineInBlocks, TransformStagesPutBackTheirAreas)
{
    auto source = MakePatternImage(IntRect(0, 0, 32, 32));
    auto destination = MakeFloatImage(IntRect(0, 0, 8, 8));
    // One list for each of the four stages, filled by the hooks in pipeline order.
    std::vector<std::vector<IntRect>> seen(4);
    TestPipeline pipeline([&](TestPipeline& self, const MediaParams&) {
        auto record = [&seen](int i) {
            return [&seen, i](RenderParameters& p, int) { seen[size_t(i)].push_back(p.outputArea); };
        };
        auto first = std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, false);
        first->beforeTile = record(0);
        auto t1 = std::make_shared<HalvingTransformStage>(&self);
        auto t2 = std::make_shared<HalvingTransformStage>(&self);
        auto last = std::make_shared<GainStage>(&self, "Gain", kGain, 0, false);
        t1->beforeTile = record(1);
        t2->beforeTile = record(2);
        last->beforeTile = record(3);
        self.stages = {first, t1, t2, last};
    });
    ActiveItemRenderCacheInterface cache;
    PipelineRunRequest request(nullptr, 1, 0, nullptr, 1, TestEdit(), false, false, true, IntRect(0, 0, 32, 32),
                               IntRect(0, 0, 32, 32), IntRect(0, 0, 32, 32), IntRect(0, 0, 8, 8), 1, 1, source,
                               nullptr, destination, &cache);
    ASSERT_EQ(RunTest(&pipeline, request), 0);
    // With one task and one block each hook must have fired exactly once; this also guards the
    // access to the first entries below.
    for (auto const& s : seen)
        ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(seen[0][0], IntRect(0, 0, 32, 32));  // full resolution
    EXPECT_EQ(seen[1][0], IntRect(0, 0, 32, 32));
    EXPECT_EQ(seen[2][0], IntRect(0, 0, 16, 16));  // what the second transform set
    EXPECT_EQ(seen[3][0], IntRect(0, 0, 8, 8));    // the request's own area again
    // Pixel (3, 2) goes back through the two halvings to (6, 4) and then (12, 8) in the source.
    // The offset of 0.25 was added before them and the gain of 0.5 is applied after them.
    EXPECT_FLOAT_EQ(SampleAt(*destination, 3, 2, 0), (SampleAt(*source, 12, 8, 0) + 0.25f) * 0.5f);
}

void BuildTransformPipeline(TestPipeline& self, const MediaParams&)
{
    self.stages.push_back(std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, false));
    self.stages.push_back(std::make_shared<HalvingTransformStage>(&self));
    self.stages.push_back(std::make_shared<HalvingTransformStage>(&self));
    self.stages.push_back(std::make_shared<GainStage>(&self, "Gain", kGain, 0, false));
}

TEST(RunPipelineInBlocks, TransformRereadsTheItemNeverAboveItsSize)
{
    auto source = MakePatternImage(IntRect(0, 0, 8, 8));
    // The item is larger than the 8 by 8 source but smaller than the 32 by 32 that two halvings of
    // an 8 by 8 output ask for, so the read must be limited to 24 by 20.
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(24, 20));
    auto makeRequest = [&](const BFImageBufferPtr& destination) {
        PipelineRunRequest request(nullptr, 1, 0, nullptr, 1, TestEdit(), false, false, true, IntRect(0, 0, 8, 8),
                                   IntRect(0, 0, 8, 8), IntRect(0, 0, 8, 8), IntRect(0, 0, 8, 8), 1, 1, source,
                                   nullptr, destination, nullptr);
        request.item = item;
        return request;
    };
    {
        // No media cache to read the item again: a failure, not a render
        // from the small source.
        TestPipeline pipeline(BuildTransformPipeline);
        PipelineRunRequest request = makeRequest(MakeFloatImage(IntRect(0, 0, 8, 8)));
        EXPECT_EQ(RunTest(&pipeline, request), -1);
    }
    // This object is not handed to the request or the pipeline: its mere existence lets the run
    // read the item. It must therefore be created after the failing case above and live through
    // the run below.
    FakeMediaCache lane;
    std::vector<IntRect> sizes;
    lane.rawReader = [&sizes](const IntRect&, const IntRect& sizeRect) {
        sizes.push_back(sizeRect);
        return MakePatternImage(sizeRect);
    };
    TestPipeline pipeline(BuildTransformPipeline);
    PipelineRunRequest request = makeRequest(MakeFloatImage(IntRect(0, 0, 8, 8)));
    ASSERT_EQ(RunTest(&pipeline, request), 0);
    // One read serves the whole run, although two stages change the size.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], IntRect(0, 0, 24, 20));
    // The run puts the larger image into the request itself, so a caller finds another source
    // there afterwards than the one it passed in.
    EXPECT_EQ(request.source->area, IntRect(0, 0, 24, 20));
}

}  // namespace

namespace {

TEST(LogStageRun, LineLayout)
{
    TestPipeline pipeline(nullptr);
    OffsetStage cached(&pipeline, "Offset", 0, 2, true);
    OffsetStage plain(&pipeline, "MaskGenBrush", 0, 1, true);
    plain.diagnostics.insert("CacheHit", "yes");
    IntRect const block(0, 0, 300, 200);
    // Layer, stage, name and time are padded on the left to fixed widths, and the block is given
    // by its corners.
    EXPECT_EQ(StageRunLogLine(3, cached, true, true, 1, block, 17, false),
              "RunSinglePipeline: Layer[ 2] Stage[ 3] Name[              Offset] CacheHit[ true] Time[  17 ms] "
              "Block[ 1: (0x0)-(300,200)]");
    // Cuts out what follows "CacheHit[": a field of five characters and the closing bracket. With
    // both flags off it stays blank.
    EXPECT_EQ(StageRunLogLine(3, cached, false, false, 1, block, 5, false).section("CacheHit[", 1).left(6),
              "     ]");
    // Here the text comes from the stage's own diagnostics entry. In the next line the same stage
    // still has that entry, but the skip flag takes precedence over it.
    EXPECT_EQ(StageRunLogLine(4, plain, false, true, 0, block, 5, false).section("CacheHit[", 1).left(6), "  yes]");
    EXPECT_EQ(StageRunLogLine(4, plain, false, true, 0, block, 0, true).section("CacheHit[", 1).left(6), " skip]");
}

}  // namespace

namespace {

TEST(RunPipelineInBlocks, TransformCacheHitStillPutsBackTheAreas)
{
    FakeMediaCache lane;
    ActiveItemRenderCacheInterface cache;
    // Unlike the tests above, this one gives the cache an item id and a request kind. The cache
    // and the pipeline are both created outside the loop, so the second run can find what the
    // first one stored.
    cache.itemId = QUuid::createUuid();
    cache.requestKind = 1;
    auto source = MakePatternImage(IntRect(0, 0, 16, 16));
    std::vector<IntRect> lastStageAreas;
    TestPipeline pipeline([&](TestPipeline& self, const MediaParams&) {
        auto offset = std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, true);
        auto transform = std::make_shared<HalvingTransformStage>(&self);
        // The constructor of this stage passes false for caching, so it is switched on here; the
        // gain stays uncached and must run both times.
        transform->cacheable = true;
        auto gain = std::make_shared<GainStage>(&self, "Gain", kGain, 0, false);
        gain->beforeTile = [&lastStageAreas](RenderParameters& p, int) { lastStageAreas.push_back(p.outputArea); };
        self.stages = {offset, transform, gain};
    });
    for (int run = 0; run < 2; ++run)
    {
        auto destination = MakeFloatImage(IntRect(0, 0, 8, 8));
        PipelineRunRequest request(nullptr, 1, 0, nullptr, 1, TestEdit(), false, false, true, IntRect(0, 0, 16, 16),
                                   IntRect(0, 0, 16, 16), IntRect(0, 0, 16, 16), IntRect(0, 0, 8, 8), 1, 1, source,
                                   nullptr, destination, &cache);
        ASSERT_EQ(RunTest(&pipeline, request), 0);
    }
    // The second run took both from the cache.
    EXPECT_EQ(pipeline.processed.value("Offset"), 1);
    // The counts add up over both runs, so 1 means that the second run did not compute the stage
    // again.
    EXPECT_EQ(pipeline.processed.value("Transform"), 1);
    ASSERT_EQ(lastStageAreas.size(), 2u);
    EXPECT_EQ(lastStageAreas[0], IntRect(0, 0, 8, 8));
    // In the second run the transform does no work, yet the stage after it must see the request's
    // own 8 by 8 area. Putting the areas back may not depend on the transform being executed.
    EXPECT_EQ(lastStageAreas[1], IntRect(0, 0, 8, 8));
}

}  // namespace

namespace {

// Records the oriented area that the backward pass hands the stage.
class OrientedAreaProbe : public OffsetStage
{
public:
    using OffsetStage::OffsetStage;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override
    {
        // Recorded before the base class is called; the area is copied and the mask kept as a
        // shared pointer, so both can be read after the run.
        seen.push_back(parameters.orientedArea);
        masks.push_back(parameters.selectionMask);
        OffsetStage::RequiredInputArea(outputArea, requestedArea, parameters, inputImageSize, inputArea);
    }
    std::vector<IntRect> seen;
    std::vector<BFImageBufferPtr> masks;
};

// One run of request through a single probing stage; null when it fails.
std::shared_ptr<OrientedAreaProbe> RunThroughProbe(PipelineRunRequest& request)
{
    // Set by the build callback and shared with the pipeline, so the stage outlives it. It was
    // built with a pointer to that pipeline, which is gone when this function returns, so callers
    // read only the recorded lists.
    std::shared_ptr<OrientedAreaProbe> probe;
    TestPipeline pipeline([&](TestPipeline& self, const MediaParams&) {
        probe = std::make_shared<OrientedAreaProbe>(&self, "Offset", kOffset, 0, false);
        self.stages = {probe};
    });
    return RunTest(&pipeline, request) == 0 ? probe : nullptr;
}

}  // namespace

TEST(RunPipelineInBlocks, TheOrientedAreaIsTheOutputFrameTurned)
{
    struct Case
    {
        int orientation;
        IntRect oriented;
    };
    // The numbers follow the EXIF orientations: 1 and 3 keep the 8 by 4 frame, while 5, 6 and 8
    // turn it by a quarter and swap the sides. 9 lies outside the range of 1 to 8 and is treated
    // as not turned.
    for (Case const& c : {Case{1, IntRect(0, 0, 8, 4)}, Case{3, IntRect(0, 0, 8, 4)}, Case{5, IntRect(0, 0, 4, 8)},
                          Case{6, IntRect(0, 0, 4, 8)}, Case{8, IntRect(0, 0, 4, 8)}, Case{9, IntRect(0, 0, 8, 4)}})
    {
        auto source = MakePatternImage(IntRect(0, 0, 8, 4));
        auto destination = MakeFloatImage(IntRect(0, 0, 8, 4));
        ActiveItemRenderCacheInterface cache;
        PipelineRunRequest request(nullptr, c.orientation, 0, nullptr, 1, TestEdit(), false, false, true,
                                   IntRect(0, 0, 8, 4), IntRect(0, 0, 8, 4), IntRect(0, 0, 8, 4), IntRect(0, 0, 8, 4),
                                   1, 1, source, nullptr, destination, &cache);
        std::shared_ptr<OrientedAreaProbe> const probe = RunThroughProbe(request);
        ASSERT_TRUE(probe) << c.orientation;
        ASSERT_FALSE(probe->seen.empty());
        EXPECT_EQ(probe->seen.front(), c.oriented) << c.orientation;
    }
}

TEST(RunPipelineInBlocks, StagesSeeTheRequestsSelectionMask)
{
    // The mask covers only part of the image, and its samples do not matter because the test
    // compares pointers.
    auto const selection = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                           IntRect(2, 1, 6, 3), 1);
    // The second case has no mask: the stages must then see null and not some default image.
    for (BFImageBufferPtr const& mask : {selection, BFImageBufferPtr()}) {
        auto source = MakePatternImage(IntRect(0, 0, 8, 4));
        auto destination = MakeFloatImage(IntRect(0, 0, 8, 4));
        ActiveItemRenderCacheInterface cache;
        PipelineRunRequest request = MakeRunRequest(source, destination, &cache, 1, TestEdit());
        request.selectionMask = mask;
        std::shared_ptr<OrientedAreaProbe> const probe = RunThroughProbe(request);
        ASSERT_TRUE(probe);
        ASSERT_FALSE(probe->masks.empty());
        // Every recorded call must have seen the request's own mask, not a copy of it.
        for (BFImageBufferPtr const& seen : probe->masks)
            EXPECT_EQ(seen, mask);
    }
}
