// The grain of an enlargement: its size and strength by resolution and
// scale, the field the kernels build (pinned, so that a change to it shows),
// and when a render adds it at all.

#include <gtest/gtest.h>

#include <memory>

#include "AddFilmGrain.h"
#include "CreateFilter.h"
#include "FBMFieldFast.h"
#include "ParameterKeys.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

std::shared_ptr<Image<unsigned char>> Enlarged(int grain, bool originalSize)
{
    auto source = std::make_shared<Image<unsigned char>>(
        MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 24, 20), [](int x, int y, int c) { return 60 + x * 3 + y + c; }));
    auto filter = CreateFilter();
    RenderJob job;
    job.filter = filter;
    filter->setDefaultParameters(job.parameters);
    job.parameters.insert(keys::Width, 48.0);
    job.parameters.insert(keys::Height, 40.0);
    job.parameters.insert(keys::GrainAmount, grain);
    if (originalSize)
    {
        job.parameters.insert(keys::OriginalWidth, 24);
        job.parameters.insert(keys::OriginalHeight, 20);
    }
    job.pixelOrganization = Rgb();
    job.sourceArea = job.renderArea = job.wholeSourceArea = source->area;
    job.source = source;
    job.randomSeed = 5;
    auto out = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 48, 40));
    job.outputBuffer = out;
    EXPECT_EQ(job.Render().code, 0);
    return out;
}

} // namespace

TEST(Grain, SizeAndStrengthFollowResolutionAndScale)
{
    // (200 - 100) / 200 x 1.5 + 1.5 = 2.25; 1.5 up to 100 ppi, 3.0 from 300.
    EXPECT_FLOAT_EQ(GrainCellSize(200.0f), 2.25f);
    EXPECT_FLOAT_EQ(GrainCellSize(90.0f), 1.5f);
    EXPECT_FLOAT_EQ(GrainCellSize(500.0f), 3.0f);
    // 0.001 x 0.15 x 100 x 255 = 3.825 at full size, a quarter of it in a
    // quarter-size preview, never more below full size.
    EXPECT_FLOAT_EQ(GrainAmplitude<unsigned char>(0.15f, 1.0), 3.825f);
    EXPECT_FLOAT_EQ(GrainAmplitude<unsigned char>(0.15f, 4.0), 0.95625f);
    EXPECT_FLOAT_EQ(GrainAmplitude<unsigned char>(0.15f, 0.5), 3.825f);
    EXPECT_FLOAT_EQ(GrainAmplitude<unsigned short>(0.15f, 1.0), 491.52f);
}

TEST(Grain, TheFieldOfASeedIsPinned)
{
    // The grain of seed 1 at 200 ppi: the field of seed 1 + 31, cell 2.25,
    // amplitude 3.825, as the kernels build it.
    FBMFieldFast const field(32, Vector2<float>(2.25f, 2.25f), 3.825f);
    struct Pin
    {
        int x, y;
        float value;
    };
    for (Pin p : {Pin{0, 0, 0.753525615f}, Pin{1, 0, 1.41616213f}, Pin{17, 5, 0.323671877f},
                  Pin{100, 250, 1.12978852f}, Pin{-3, 7, -0.699557066f}, Pin{4095, 4096, -0.923743367f}})
        EXPECT_FLOAT_EQ(field.OctaveSum(float(p.x), float(p.y)), p.value) << p.x << "," << p.y;
    NoiseField<float> const lattice(32, Vector2<float>(1.0f, 1.0f), 10.0f);
    // At a lattice point only half the base value: within 0.6 a.
    EXPECT_FLOAT_EQ(lattice.Noise(Vector2<float>(0.0f, 0.0f)), -0.723735273f);
    EXPECT_FLOAT_EQ(lattice.Noise(Vector2<float>(17 * 0.37f, 5 * 0.61f)), -4.38900852f);
}

TEST(Grain, ARenderAddsItOnlyToAnEnlargementOfTheOriginal)
{
    auto const none = Enlarged(0, true);
    // Without the original's size the result is no known enlargement: no grain.
    EXPECT_TRUE(SamePixels(*none, *Enlarged(15, false)));
    EXPECT_FALSE(SamePixels(*none, *Enlarged(15, true)));
}
