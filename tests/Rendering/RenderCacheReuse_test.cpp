/*
 * Renders the same small pipeline repeatedly against one cache and checks two things: which stages
 * process again, and that the samples equal those of a run without a cache. Render binds the
 * fixture's cache and Reference passes none, and both go through RunPipelineInBlocks. The
 * pipeline's processed map counts runs by stage name and keeps adding up, so a test clears it when
 * it wants the counts of the next render alone.
 */
#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "FakeMediaCache.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"
#include "TestStages.h"

#include <gtest/gtest.h>

namespace {

constexpr int kOffset = fourCharCode("TsOf");
constexpr int kGain = fourCharCode("TsGn");
IntRect const kArea(0, 0, 24, 18);

MediaParams Edit(double offset, double gain)
{
    MediaParams params;
    params.setValue(0, kOffset, offset);
    params.setValue(0, kGain, gain);
    return params;
}

// Offset, then gain in the middle, then a blur without parameter keys: a
// stale blur result would still match its own (empty) values.
void BuildCached(TestPipeline& self, const MediaParams&)
{
    self.stages.push_back(std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, true));
    self.stages.push_back(std::make_shared<GainStage>(&self, "Gain", kGain, 0, true));
    self.stages.push_back(std::make_shared<BoxBlurStage>(&self, "Blur", 0, 0, true));
}

class CachedStartPipeline : public TestPipeline
{
public:
    using TestPipeline::TestPipeline;
    // The inherited lookup runs first and leaves start at -1 with no image. Stage 0 is then
    // offered as the starting point only if its stored entry has an image and was made with the
    // parameter values of the current edit. Going from Edit(0.25, 0.5) to Edit(0.25, 0.75) keeps
    // the offset, so the entry still matches and only the stages after it run.
    void FindCachedStartStage(ActiveItemRenderCacheInterface& cache, RenderParameters& p, std::vector<IntRect>& areas,
                              int& start, std::shared_ptr<BFImageBuffer>& image, std::vector<int>& kept) override
    {
        TestPipeline::FindCachedStartStage(cache, p, areas, start, image, kept);
        auto entry = cache.LoadStageResultByKey(0, stages[0]->cacheName());
        if (entry && entry->image &&
            ParameterValuesMatch(p.params, 0, stages[0]->parameterKeys, entry->parameterValues.toList()))
        {
            start = 0;
            image = entry->image;
        }
    }
};

class RenderCacheReuse : public ::testing::Test
{
protected:
    RenderCacheReuse() : source(MakePatternImage(kArea))
    {
        // The tests find the stored results in lane.items under this id.
        cache.itemId = QUuid::createUuid();
        cache.requestKind = 1;
    }

    // Runs with the bound cache into a destination filled with garbage.
    BFImageBufferPtr Render(TestPipeline& pipeline, const MediaParams& edit, int taskCount = 3)
    {
        auto destination = MakeFloatImage(kArea, 12345.0f);
        PipelineRunRequest request = MakeRunRequest(source, destination, &cache, taskCount, edit);
        // The deleter does nothing because the pipeline belongs to the test that passed it in,
        // usually on its stack. A default shared_ptr would delete it when held goes out of scope.
        std::shared_ptr<RenderPipeline> held(&pipeline, [](RenderPipeline*) {});
        EXPECT_EQ(RunPipelineInBlocks(request, held), 0);
        return destination;
    }

    // The same pipeline without any cache.
    BFImageBufferPtr Reference(TestPipeline::Builder builder, const MediaParams& edit)
    {
        TestPipeline pipeline(std::move(builder));
        // The filler differs from the one in Render, so a sample that neither run writes cannot
        // compare equal by accident.
        auto destination = MakeFloatImage(kArea, 54321.0f);
        PipelineRunRequest request = MakeRunRequest(source, destination, nullptr, 1, edit);
        std::shared_ptr<RenderPipeline> held(&pipeline, [](RenderPipeline*) {});
        EXPECT_EQ(RunPipelineInBlocks(request, held), 0);
        return destination;
    }

    // Declared before cache, so it is built first and destroyed last.
    FakeMediaCache lane;
    ActiveItemRenderCacheInterface cache;
    BFImageBufferPtr source;
};

TEST_F(RenderCacheReuse, UnchangedEditIsServedFromCacheIntoDestination)
{
    TestPipeline pipeline(BuildCached);
    auto const first = Render(pipeline, Edit(0.25, 0.5));
    EXPECT_EQ(pipeline.processed, (QMap<QString, int>{{"Offset", 1}, {"Gain", 1}, {"Blur", 1}}));

    // The same pipeline object again: every stage is a hit and the last
    // stage's cached image fills the destination.
    pipeline.processed.clear();
    auto const second = Render(pipeline, Edit(0.25, 0.5));
    EXPECT_TRUE(pipeline.processed.isEmpty());
    // The second destination started out as garbage too, so equal samples show that the cached
    // image was really copied into it.
    EXPECT_TRUE(SameSamples(*first, *second));
    EXPECT_TRUE(SameSamples(*second, *Reference(BuildCached, Edit(0.25, 0.5))));
}

TEST_F(RenderCacheReuse, StageChangedInTheMiddleNeverReusesLaterResults)
{
    TestPipeline pipeline(BuildCached);
    Render(pipeline, Edit(0.25, 0.5));
    pipeline.processed.clear();

    auto const changed = Render(pipeline, Edit(0.25, 0.75));
    // Offset is missing from the counts because its value, 0.25, did not change. Blur has no
    // values that could differ, so it runs again only because a stage before it did.
    EXPECT_EQ(pipeline.processed, (QMap<QString, int>{{"Gain", 1}, {"Blur", 1}}));
    EXPECT_TRUE(SameSamples(*changed, *Reference(BuildCached, Edit(0.25, 0.75))));

    // Back to the first value: the blur stored in between is stale again.
    pipeline.processed.clear();
    auto const back = Render(pipeline, Edit(0.25, 0.5));
    EXPECT_EQ(pipeline.processed, (QMap<QString, int>{{"Gain", 1}, {"Blur", 1}}));
    EXPECT_TRUE(SameSamples(*back, *Reference(BuildCached, Edit(0.25, 0.5))));
}

TEST_F(RenderCacheReuse, RequestValuesProcessEveryStage)
{
    TestPipeline pipeline(BuildCached);
    Render(pipeline, Edit(0.25, 0.5));
    pipeline.processed.clear();
    // The edit is the same as before, so each stage would be a hit without this. A single request
    // value is enough to make the stages process again.
    cache.requestValues.insert(1, QVariant(1));
    auto const again = Render(pipeline, Edit(0.25, 0.5));
    EXPECT_EQ(pipeline.processed.value("Offset"), 1);
    EXPECT_EQ(pipeline.processed.value("Blur"), 1);
}

TEST_F(RenderCacheReuse, CachedStartDropsStaleResultsAndResumes)
{
    CachedStartPipeline pipeline(BuildCached);
    pipeline.cachedStartAllowed = true;
    Render(pipeline, Edit(0.25, 0.5));
    pipeline.processed.clear();

    // The run resumes after Offset, whose stored entry still matches; Gain and Blur are computed
    // anew.
    auto const resumed = Render(pipeline, Edit(0.25, 0.75));
    EXPECT_EQ(pipeline.processed, (QMap<QString, int>{{"Gain", 1}, {"Blur", 1}}));
    EXPECT_TRUE(SameSamples(*resumed, *Reference(BuildCached, Edit(0.25, 0.75))));
    // One entry for each of the three stages: the results of the second edit took the place of the
    // stale ones instead of being added beside them.
    EXPECT_EQ(lane.items[cache.itemId].size(), 3);
}

TEST_F(RenderCacheReuse, CachedResultIsNeverChangedInPlace)
{
    auto build = [](TestPipeline& self, const MediaParams&) {
        // Offset is the stage whose stored result is examined below. If a later stage wrote into
        // that stored buffer, the change would pile up from run to run and the samples would drift
        // away from the expected ones.
        self.stages.push_back(std::make_shared<OffsetStage>(&self, "Offset", kOffset, 0, true));
        self.stages.push_back(std::make_shared<InPlaceBumpStage>(&self));
        self.stages.push_back(std::make_shared<GainStage>(&self, "Gain", kGain, 0, false));
    };
    TestPipeline pipeline(build);
    auto const expected = Reference(build, Edit(0.25, 0.5));
    for (int run = 0; run < 3; ++run)
        EXPECT_TRUE(SameSamples(*Render(pipeline, Edit(0.25, 0.5)), *expected)) << "run " << run;
    // The counts are not cleared between the three runs, so 1 means that the second and third took
    // Offset from the cache.
    EXPECT_EQ(pipeline.processed.value("Offset"), 1);

    auto const stored = lane.items[cache.itemId].value("0-=-Offset0-=-FullResPreview").image;
    ASSERT_TRUE(stored);
    // The stored sample is the source plus the offset of 0.25 and nothing else, so no later stage
    // has left a trace in it.
    EXPECT_FLOAT_EQ(SampleAt(*stored, 5, 5, 1), SampleAt(*source, 5, 5, 1) + 0.25f);
}

}  // namespace
