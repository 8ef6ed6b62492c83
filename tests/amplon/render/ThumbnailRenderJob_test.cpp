// Batch thumbnails through the enlargement's own pipeline: the crop of the
// thumbnail mode is kept, the abort is the caller's own and never the final
// render's, a filter already rendering renders no thumbnail, the host's
// answers for the image reach every stage, and alpha is rendered as the
// final render renders it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "CreateFilter.h"
#include "FinalRenderingAbort.h"
#include "ParameterKeys.h"
#include "ProgressAbortDelegate.h"
#include "RecordingStage.h"
#include "RenderPipeline.h"
#include "SyntheticImages.h"
#include "ThumbnailRenderJob.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// A thumbnail source of 120 x 80, black on the left half and white on the
// right, rendered at half its size (60 x 40) into 30 x 40: the right half's
// shape, as a crop of it asks.
class ThumbnailRenderJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filter = CreateFilter();
        ASSERT_TRUE(filter);
        job.filter = filter;
        filter->setDefaultParameters(job.parameters);
        job.parameters.insert(keys::OriginalWidth, 1200);
        job.parameters.insert(keys::OriginalHeight, 800);
        job.parameters.insert(keys::Width, 600.0);
        job.parameters.insert(keys::Height, 800.0);
        job.parameters.insert(keys::RetargetMethod, keys::RetargetCrop);
        job.parameters.insert(keys::CropLeft, 0.5);
        job.parameters.insert(keys::CropTop, 0.0);
        job.parameters.insert(keys::CropRight, 1.0);
        job.parameters.insert(keys::CropBottom, 1.0);
        job.source = std::make_shared<Image<unsigned char>>(
            MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 120, 80), [](int x, int, int) { return x < 60 ? 0.0 : 255.0; }));
        job.scaledSourceArea = IntRect(0, 0, 60, 40);
        job.outputArea = IntRect(0, 0, 30, 40);
        job.scale = 0.5;
        job.abortTester = &abort;
    }
    void TearDown() override { FinalRenderingAbort::Clear(); }

    // The darkest sample of the output's columns from..to.
    int Darkest(int from, int to) const
    {
        int least = 255;
        for (int y = 0; y < job.output->area.bottom; ++y)
            for (int x = from; x < to; ++x)
                for (int c = 0; c < 3; ++c)
                    least = std::min(least, int(job.output->PixelAt(x, y)[c]));
        return least;
    }

    std::shared_ptr<Filter> filter;
    ThumbnailRenderJob job;
    ProgressAbortDelegate abort;
};

} // namespace

// The crop keeps the white half: the thumbnail has no black in it, away
// from its first column (the resampling reaches over the crop's edge). The
// whole image's thumbnail of the same size has black on its left.
TEST_F(ThumbnailRenderJobTest, TheThumbnailKeepsTheCrop)
{
    ASSERT_EQ(job.Render().code, 0);
    ASSERT_TRUE(job.output);
    EXPECT_EQ(job.output->area, IntRect(0, 0, 30, 40));
    EXPECT_GE(Darkest(2, 30), 200);

    job.parameters.insert(keys::RetargetMethod, keys::RetargetStretch);
    ASSERT_EQ(job.Render().code, 0);
    EXPECT_LE(Darkest(0, 10), 30);
}

// The caller's abort stops the thumbnail and leaves the final render's flag
// alone; a final render aborting does not stop a thumbnail.
TEST_F(ThumbnailRenderJobTest, ItsAbortIsTheCallersOwn)
{
    abort.SetAbortRequested(true);
    EXPECT_EQ(job.Render().code, 1);
    EXPECT_FALSE(FinalRenderingAbort::IsSet());

    abort.SetAbortRequested(false);
    FinalRenderingAbort::Set();
    EXPECT_EQ(job.Render().code, 0);
    EXPECT_TRUE(FinalRenderingAbort::IsSet());
}

// A filter serves one render at a time: a thumbnail asked of one that is
// rendering fails and leaves it rendering.
TEST_F(ThumbnailRenderJobTest, AFilterAlreadyRenderingRendersNoThumbnail)
{
    ASSERT_TRUE(filter->TryBeginRender());
    EXPECT_EQ(job.Render().code, -1);
    EXPECT_TRUE(filter->Rendering());
    filter->EndRender();
    EXPECT_EQ(job.Render().code, 0);
    EXPECT_FALSE(filter->Rendering());
}

// The image's own property and the host's two flags reach the stages as a
// full render of the image hands them on.
TEST_F(ThumbnailRenderJobTest, TheHostsAnswersReachEveryStage)
{
    auto recorder = std::make_shared<RecordingStage>();
    filter->pipeline()->stages.push_back(recorder);
    ASSERT_EQ(job.Render().code, 0);
    ASSERT_GT(recorder->calls, 0);
    EXPECT_EQ(recorder->seen.randomSeed, 0);
    EXPECT_FALSE(recorder->seen.maskFromTransparency);
    EXPECT_FALSE(recorder->seen.batchCapable);

    job.imageProperty = 1234567;
    job.maskFromTransparency = true;
    job.batchCapable = true;
    ASSERT_EQ(job.Render().code, 0);
    EXPECT_EQ(recorder->seen.randomSeed, 1234567);
    EXPECT_TRUE(recorder->seen.maskFromTransparency);
    EXPECT_TRUE(recorder->seen.batchCapable);
    filter->pipeline()->stages.pop_back();
}

// A source with alpha: opaque white on the left, on the right transparent
// pixels whose colour is red. The thumbnail keeps the alpha and, as the
// final render weighs colour by alpha, no red reaches a visible pixel, even
// where the source is brought down to the thumbnail's size; the same colours
// without alpha bleed red into the white at the edge.
TEST_F(ThumbnailRenderJobTest, ATransparentSourceKeepsItsAlphaAndHidesItsColour)
{
    job.parameters.insert(keys::RetargetMethod, keys::RetargetStretch);
    job.outputArea = IntRect(0, 0, 60, 40);
    auto colour = [](int x, int, int c) { return x < 60 ? 255.0 : (c == 0 ? 255.0 : 0.0); };
    job.source = std::make_shared<Image<unsigned char>>(MakeImage<unsigned char>(
        Rgba(), IntRect(0, 0, 120, 80), [&](int x, int y, int c) { return c == 3 ? (x < 60 ? 255.0 : 0.0) : colour(x, y, c); }));
    ASSERT_EQ(job.Render().code, 0);
    ASSERT_TRUE(job.output->organization.hasAlpha);
    int const alpha = job.output->organization.AlphaIndex();
    int visibleNearEdge = 0, leastGreen = 255;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            unsigned char const* p = job.output->PixelAt(x, y);
            if (x >= 40)
            {
                EXPECT_LE(p[alpha], 8) << x << "," << y;
            }
            if (p[alpha] >= 16)
            {
                leastGreen = std::min(leastGreen, int(p[1]));
                visibleNearEdge += x >= 28;
            }
        }
    EXPECT_GT(visibleNearEdge, 0);
    EXPECT_GE(leastGreen, 250);

    job.source = std::make_shared<Image<unsigned char>>(MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 120, 80), colour));
    ASSERT_EQ(job.Render().code, 0);
    int bled = 255;
    for (int x = 0; x < 30; ++x)
        bled = std::min(bled, int(job.output->PixelAt(x, 20)[1]));
    EXPECT_LT(bled, leastGreen) << "alpha " << leastGreen;
}
