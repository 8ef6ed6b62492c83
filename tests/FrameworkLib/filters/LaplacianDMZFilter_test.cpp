/*
 * Runs the noise-limited Laplacian pyramid on small flat images whose right answer can be worked
 * out by hand. A filter needs a camera and an ISO in its noise model, then images, a level count
 * and initialize, before decompose and reconstruct or limit_excursion may run. The excursion tests
 * skip the pyramid and fill the output themselves, because limit_excursion compares it with the
 * input and writes the result into the input.
 */
#include "LaplacianDMZFilter.h"

#include "FlatRgbImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CameraNoiseData camera()
{
    CameraNoiseData d;
    d.xPixels = 6000;
    d.yPixels = 4000;
    d.sensorWidth = 23.5f;
    d.sensorHeight = 15.6f;
    return d;
}

// Float buffers get the 16-bit maximum too, so both sample types share one scale and the clamp
// sits at 65535 for either.
BFImageBufferPtr image(int width, int height, int bytes, float value)
{
    BFImageBufferPtr b = flatRgbImage(width, height, bytes, value);
    b->maxValue = 65535;
    return b;
}

// Records the pyramid level of every filter call.
class CountingDMZFilter : public LaplacianDMZFilter
{
public:
    bool filter() override
    {
        // The base class runs first, so the index noted is the one in place when the call ends; a
        // failed call is noted as well.
        bool const ok = LaplacianDMZFilter::filter();
        indices.push_back(dmz.pyramidIndex);
        return ok;
    }
    std::vector<int> indices;
};

} // namespace

TEST(LaplacianDMZFilter, ExcursionLimitOfTheWriteBack)
{
    for (int bytes : {2, 4})
    {
        SCOPED_TRACE(bytes);
        LaplacianDMZFilter f;
        f.dmz.cameraNoiseModel.setCameraData(camera());
        f.dmz.cameraNoiseModel.setIso(65535, 3200.0f);
        // Sigma comes from a separate model with the same camera and ISO, so the expected limits
        // do not depend on the filter's own state.
        ElectronicNoiseModel reference;
        reference.setCameraData(camera());
        reference.setIso(65535, 3200.0f);
        float const o = 8000.0f;
        float const sigma = std::sqrt(reference.varianceAt(int(o)));
        BFImageBufferPtr input = image(4, 1, bytes, o);
        BFImageBufferPtr output = image(4, 1, 4, 0.0f);
        ASSERT_TRUE(f.setImages(input, output, IntRect()));
        ASSERT_TRUE(f.setLevelCount(1) && f.initialize());
        // Pixel 3 near full scale, rebuilt beyond it: limited, then clamped.
        for (int c = 0; c < 3; ++c)
        {
            if (bytes == 2)
                *TypedSample<uint16_t>(*input, 3, 0, c) = 65500;
            else
                *TypedSample<float>(*input, 3, 0, c) = 65500.0f;
        }
        // Pixels 0 and 1 lie 4.5 sigma away and must be pulled back to 3 sigma; pixel 2 moves by
        // 0.9 and must pass unlimited.
        float const rebuilt[4] = {o + 4.5f * sigma, o - 4.5f * sigma, o + 0.9f, 70000.0f};
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*output, x, 0, c) = rebuilt[x];
        ASSERT_TRUE(f.limit_excursion());
        auto at = [&](int x) {
            return bytes == 2 ? float(*TypedSample<uint16_t>(*input, x, 0, 1)) : *TypedSample<float>(*input, x, 0, 1);
        };
        // Storing as 16 bits drops the fraction, so a limited value may fall short by almost 1.
        float const tolerance = bytes == 2 ? 1.0f : 1e-2f;
        EXPECT_NEAR(at(0), o + 3.0f * sigma, tolerance);
        EXPECT_NEAR(at(1), o - 3.0f * sigma, tolerance);
        EXPECT_EQ(at(2), bytes == 2 ? o : o + 0.9f); // 16-bit truncates 8000.9
        // Full scale is 35 above the input's 65500, so this holds only while 3 sigma there exceeds
        // 35.
        EXPECT_EQ(at(3), 65535.0f);
    }
}

TEST(LaplacianDMZFilter, DarkSamplesAreNotLimited)
{
    LaplacianDMZFilter f;
    f.dmz.cameraNoiseModel.setCameraData(camera());
    f.dmz.cameraNoiseModel.setIso(65535, 3200.0f);
    int t[3];
    ASSERT_TRUE(f.dmz.cameraNoiseModel.snrThresholds(f.excursionSnr, t[0], t[1], t[2]));
    ASSERT_GT(t[1], 1);
    // A sample exactly at the channel 1 threshold still counts as dark, so the rebuilt value 5000
    // above it must come through whole.
    BFImageBufferPtr input = image(1, 1, 4, float(t[1]));
    BFImageBufferPtr output = image(1, 1, 4, float(t[1]) + 5000.0f);
    ASSERT_TRUE(f.setImages(input, output, IntRect()));
    ASSERT_TRUE(f.setLevelCount(1) && f.initialize());
    ASSERT_TRUE(f.limit_excursion());
    EXPECT_EQ(*TypedSample<float>(*input, 0, 0, 1), float(t[1]) + 5000.0f);
}

TEST(LaplacianDMZFilter, LevelsAndEveryLevelFilteredInOrder)
{
    struct Case
    {
        int side, requested, levels;
    };
    // The counts fit halving while the side exceeds 400, with the request as upper bound: 1000,
    // 500, 250 makes 3 levels, 401 makes 2 and 400 stays at 1.
    for (Case c : {Case{400, 5, 1}, Case{401, 5, 2}, Case{1000, 4, 3}})
    {
        SCOPED_TRACE(c.side);
        CountingDMZFilter f;
        f.dmz.setMethod(1);
        f.dmz.setWindowSize(3, false);
        f.dmz.cameraNoiseModel.setCameraData(camera());
        f.dmz.cameraNoiseModel.setIso(65535, 1600.0f);
        BFImageBufferPtr input = image(c.side, c.side, 2, 5000.0f);
        BFImageBufferPtr output = image(c.side, c.side, 4, 0.0f);
        ASSERT_TRUE(f.setImages(input, output, IntRect()));
        ASSERT_TRUE(f.setLevelCount(c.requested));
        EXPECT_EQ(f.levelCount, c.levels);
        ASSERT_TRUE(f.initialize());
        ASSERT_TRUE(f.decompose());
        ASSERT_TRUE(f.reconstruct());
        std::vector<int> expected;
        for (int i = 0; i < c.levels; ++i)
            expected.push_back(i);
        // One entry per level, finest first, also shows that reconstruct adds no filter calls.
        EXPECT_EQ(f.indices, expected);
        // A flat image stays flat.
        EXPECT_NEAR(*TypedSample<float>(*output, c.side / 2, c.side / 3, 2), 5000.0f, 0.01f);
    }
}

TEST(LaplacianDMZFilter, VarianceModesNeedANoiseModel)
{
    LaplacianDMZFilter f;
    f.dmz.setMethod(1);
    f.dmz.setWindowSize(3, false);
    BFImageBufferPtr input = image(64, 64, 4, 100.0f);
    BFImageBufferPtr output = image(64, 64, 4, 0.0f);
    ASSERT_TRUE(f.setImages(input, output, IntRect()));
    ASSERT_TRUE(f.setLevelCount(1));
    ASSERT_TRUE(f.initialize());
    // Without camera data and ISO the setup still succeeds; the refusal comes from decompose,
    // where the levels are filtered.
    EXPECT_FALSE(f.decompose());
}
