/*
 * Checks the clarity step and the edge-aware smoothing distances beneath it. Slider values set on
 * the fixture's edit reach applyClarity through setup.parameters, and the result is either pixels
 * in the destination or, when a values struct is passed, only the numbers for the GPU. Marker
 * values in the destination show when no pixel may be written. The expected radius depends on the
 * long side of the image and on the render scale, not on the small area being rendered.
 */
#include "FilmSimulatorLocalContrast.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace creativetest;
using namespace FilmSimulatorUtils;

namespace {

// Keeps the reported fractions in order of arrival, so a test can compare the whole sequence and
// not just the last value.
class RecordingSink : public ProgressUpdateSink
{
public:
    std::vector<double> values;
    void UpdateProgress(double fraction) override { values.push_back(fraction); }
};

// The pixels cover only 24 by 16, while the setup describes a 7000 by 4000 image. That gives the
// full radius of 50 without a large buffer.
class ClarityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area = IntRect(0, 0, 24, 16);
        setup.setArea(IntRect(0, 0, 7000, 4000));
        source = makeImage(area);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                // A step between x 11 and x 12, with small ripples added below, gives clarity both
                // a strong edge and fine texture to work on.
                const float edge = x < 12 ? 0.2f : 0.7f;
                setPixel(*source, x, y, edge + 0.01f * (y % 3), edge * 0.8f, edge * 0.5f + 0.02f * (x % 2));
            }
        destination = makeImage(area);
    }
    void setClarity(int value) { setup.edit.setValue(fourCharCode("CFcl"), value); }

    RenderSetup setup;
    IntRect area;
    BFImageBufferPtr source;
    BFImageBufferPtr destination;
};

TEST_F(ClarityTest, NothingAtZeroOrWithBasicOff)
{
    auto sink = std::make_shared<RecordingSink>();
    at(*destination, 3, 3, 0) = 9.0f;
    applyClarity(setup.parameters, sink, *source, *destination, area, false, nullptr);
    // Even with nothing to do, progress must be reported once as complete, or a caller waiting for
    // 1.0 would never see it.
    EXPECT_EQ(sink->values, std::vector<double>{1.0});
    EXPECT_EQ(at(*destination, 3, 3, 0), 9.0f);

    setClarity(50);
    setup.edit.setValue(fourCharCode("BScn"), false);
    applyClarity(setup.parameters, sink, *source, *destination, area, false, nullptr);
    EXPECT_EQ(at(*destination, 3, 3, 0), 9.0f);
}

TEST_F(ClarityTest, GpuValuesAtTheEnds)
{
    struct Case
    {
        int clarity;
        float strength;
    };
    // The two ends are not symmetric: +100 gives 0.84 but -100 only -0.52. Radius, and with it
    // both other values, stays the same.
    for (const Case c : {Case{100, 0.84f}, Case{-100, -0.52f}}) {
        setClarity(c.clarity);
        LocalContrastGpuValues values;
        at(*destination, 1, 1, 1) = 5.0f;
        applyClarity(setup.parameters, nullptr, *source, *destination, area, false, &values);
        EXPECT_NEAR(values.strength, c.strength, 1e-6) << c.clarity;
        // Radius 50 for a 7000-pixel image, rangeSigma 0.84.
        EXPECT_NEAR(values.gradientScale, 50.0f / 0.84f, 1e-3) << c.clarity;
        EXPECT_NEAR(values.decayRate, 1.4142135f / 50.0f, 1e-7) << c.clarity;
        // Asking for GPU values replaces the CPU work, so the marker set before the call is still
        // there.
        EXPECT_EQ(at(*destination, 1, 1, 1), 5.0f);
    }
}

TEST_F(ClarityTest, RadiusScalesWithTheImage)
{
    setClarity(100);
    struct Case
    {
        int longSide;
        float renderScale;
        float radius;
    };
    // The radius is 50 / scale, kept between 2 and 50. A long side of 3500 gives scale 2 and
    // radius 25; 14000 gives 0.5 and would reach 100, so it stops at 50; 100 gives 70 and would
    // fall to 0.71, so it is raised to 2.
    for (const Case c : {Case{7000, 1, 50}, Case{3500, 1, 25}, Case{14000, 1, 50}, Case{7000, 2, 25}, Case{350, 1, 2.5f},
                         Case{100, 1, 2}}) {
        const float scale = (7000.0f / float(c.longSide)) * std::max(1.0f, c.renderScale);
        EXPECT_FLOAT_EQ(clarityRadius(setup.edit, scale, false), c.radius) << c.longSide;
    }
    setClarity(0);
    // At clarity 0 the radius is the lower limit, even at scale 1.
    EXPECT_FLOAT_EQ(clarityRadius(setup.edit, 1.0f, false), 2.0f);
}

// With no local differences there is nothing to amplify, so the output must equal the input
// exactly; firstDifference returns -1 when it finds none.
TEST_F(ClarityTest, UniformImageIsUnchanged)
{
    setClarity(80);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            setPixel(*source, x, y, 0.4f, 0.5f, 0.6f);
    applyClarity(setup.parameters, nullptr, *source, *destination, area, false, nullptr);
    EXPECT_EQ(firstDifference(*source, *destination, 3), -1);
}

TEST_F(ClarityTest, ClarityRaisesLocalContrast)
{
    setup.setArea(area);
    setClarity(100);
    applyClarity(setup.parameters, nullptr, *source, *destination, area, false, nullptr);
    // Near the edge the dark side darkens and the bright side brightens.
    EXPECT_LT(at(*destination, 11, 8, 1), at(*source, 11, 8, 1));
    EXPECT_GT(at(*destination, 12, 8, 1), at(*source, 12, 8, 1));
    // Negative clarity pulls both sides of the edge together, so the dark side now gets brighter.
    setClarity(-100);
    applyClarity(setup.parameters, nullptr, *source, *destination, area, false, nullptr);
    EXPECT_GT(at(*destination, 11, 8, 1), at(*source, 11, 8, 1));
}

TEST_F(ClarityTest, TinyAmountCopies)
{
    LocalContrastSettings settings;
    // An amount this close to zero skips the filter but still has to fill the destination, and
    // counts as success. An empty source returns false.
    EXPECT_TRUE(applyLocalContrast(0.005f, 10.0f, settings, *source, *destination));
    EXPECT_EQ(firstDifference(*source, *destination, 3), -1);
    auto empty = makeImage(IntRect());
    EXPECT_FALSE(applyLocalContrast(50.0f, 10.0f, settings, *empty, *destination));
}

// Each distance is 1 + spatialSigma / rangeSigma * difference, here with 4 / 0.5 = 8. It is stored
// at the later pixel of the pair, so the step of 0.5 between x 2 and 3 gives 5 at x 3. The first
// column and row have no earlier neighbour and hold 1.
TEST(ClarityDerivatives, DistancesBelongToThePairsTheSmoothingBlends)
{
    const IntRect area(0, 0, 6, 3);
    SingleChannelImage<float> luma(area);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            *luma.SampleAt(x, y) = (x >= 3 ? 0.5f : 0.0f) + (y == 2 ? 0.25f : 0.0f);
    SingleChannelImage<float> horizontal(area);
    SingleChannelImage<float> vertical(area);
    LocalContrastSettings settings;
    settings.spatialSigma = 4.0f;
    settings.rangeSigma = 0.5f;
    domainTransformDerivatives(settings, luma, horizontal, vertical, 0, 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_FLOAT_EQ(*horizontal.SampleAt(0, y), 1.0f);
        EXPECT_FLOAT_EQ(*horizontal.SampleAt(2, y), 1.0f);
        EXPECT_FLOAT_EQ(*horizontal.SampleAt(3, y), 1.0f + 8.0f * 0.5f); // between x 2 and 3
        EXPECT_FLOAT_EQ(*horizontal.SampleAt(4, y), 1.0f);
    }
    EXPECT_FLOAT_EQ(*vertical.SampleAt(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(*vertical.SampleAt(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(*vertical.SampleAt(1, 2), 1.0f + 8.0f * 0.25f); // between rows 1 and 2

    LocalContrastGpuValues values;
    settings.gpuValues = &values;
    domainTransformDerivatives(settings, luma, horizontal, vertical, 0, 3);
    // The same ratio, 4 / 0.5, is handed out for the GPU.
    EXPECT_FLOAT_EQ(values.gradientScale, 8.0f);
}

TEST(ClarityPlaceholder, HeaderWithoutMemory)
{
    auto image = makePlaceholderImage(IntRect(2, 3, 12, 8));
    EXPECT_EQ(image->data, nullptr);
    // Right and bottom are exclusive: 12 - 2 = 10 and 8 - 3 = 5.
    EXPECT_EQ(image->Width(), 10);
    EXPECT_EQ(image->Height(), 5);
}

}  // namespace
