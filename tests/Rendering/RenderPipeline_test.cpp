/*
 * Covers what RenderPipeline does where a derived class adds nothing, how BuildStages fills and
 * numbers the stage list, and what a PipelineRunRequest copies or shares. The hooks are called
 * directly, without running a pipeline.
 */
#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "ProgressAbortDelegate.h"
#include "RenderParameters.h"
#include "TestStages.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderPipeline, BaseHooksPassAreasThrough)
{
    TestPipeline pipeline(nullptr);
    MediaParams params;
    // The qualified name bypasses virtual dispatch, so the base version runs whatever TestPipeline
    // overrides. Even an empty area gives one block, so the list is never empty here.
    auto const blocks = pipeline.RenderPipeline::DivideIntoBlocks(IntRect(), params);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks.front().IsEmpty());

    IntRect area;
    // The first rectangle comes back unchanged; the second one and the 7.0 have no effect on it.
    pipeline.InputAreaForOutputArea(IntRect(1, 2, 3, 4), IntRect(9, 9, 99, 99), params, area, 7.0);
    EXPECT_EQ(area, IntRect(1, 2, 3, 4));
    pipeline.OutputAreaForInputArea(IntRect(0, 0, 5, 5), IntRect(0, 0, 6, 6), IntRect(5, 6, 7, 8), area);
    EXPECT_EQ(area, IntRect(5, 6, 7, 8));
    EXPECT_TRUE(pipeline.MaskStagesToRender(3, &params).isEmpty());
}

TEST(RenderPipeline, BaseFindCachedStartStageClearsEverything)
{
    TestPipeline pipeline(nullptr);
    ActiveItemRenderCacheInterface cache;
    RenderParameters p;
    // start, image and kept are filled in beforehand, so that the clearing can be seen.
    std::vector<IntRect> areas(3);
    int start = 2;
    BFImageBufferPtr image = MakeFloatImage(IntRect(0, 0, 2, 2));
    std::vector<int> kept{1, 2};
    pipeline.FindCachedStartStage(cache, p, areas, start, image, kept);
    EXPECT_EQ(start, -1);
    EXPECT_FALSE(image);
    EXPECT_TRUE(kept.empty());
}

TEST(RenderPipeline, BuildStagesReplacesAndNumbers)
{
    int calls = 0;
    TestPipeline pipeline([&](TestPipeline& self, const MediaParams&) {
        ++calls;
        // The first build adds two stages and the second adds three. A list that was not emptied
        // in between would hold five.
        for (int i = 0; i < calls + 1; ++i)
            self.stages.push_back(std::make_shared<OffsetStage>(&self, QString("S%1").arg(i), 0, 0, false));
    });
    pipeline.NumberStages();  // empty list: nothing happens
    MediaParams params;
    pipeline.BuildStages(params, 0);
    pipeline.BuildStages(params, 0);
    ASSERT_EQ(pipeline.stages.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pipeline.stages[size_t(i)]->index, i);
}

TEST(PipelineRunRequest, CarriesOrientationInEdit)
{
    MediaParams params;
    params.setValue(fourCharCode("InOr"), 3);
    auto source = MakeFloatImage(IntRect(0, 0, 4, 4));
    // The second argument, 6, is written over the 3 from the edit, but only in the request's own
    // copy of the parameters.
    PipelineRunRequest request(nullptr, 6, 0, nullptr, 1, params, false, false, true, source->area, source->area,
                               source->area, source->area, 1, 0, source, nullptr, nullptr, nullptr);
    EXPECT_EQ(request.mediaParams.value(fourCharCode("InOr")).toInt(), 6);
    EXPECT_EQ(params.value(fourCharCode("InOr")).toInt(), 3);
    // No item was given, so its size is reported as -1 by -1.
    EXPECT_EQ(request.itemSize, Vector2<int>(-1, -1));
    EXPECT_FALSE(request.item);
}

TEST(PipelineRunRequest, ReleasesOnlyItsOwnReferences)
{
    std::weak_ptr<BFImageBuffer> watched;
    auto source = MakeFloatImage(IntRect(0, 0, 4, 4));
    {
        PipelineRunRequest request(nullptr, 1, 0, nullptr, 1, MediaParams(), false, false, true, source->area,
                                   source->area, source->area, source->area, 1, 0, source, nullptr, nullptr,
                                   nullptr);
        // A weak pointer does not keep the buffer alive. Once the request is gone, source alone
        // holds it, so an expired pointer would mean that the request had released more than its
        // own share.
        watched = request.source;
    }
    EXPECT_FALSE(watched.expired());
}

}  // namespace
