/*
 * Checks how a bokeh kernel is drawn into a float image and what the renderer returns. Each test
 * sets a shape, radius and aspect on the settings, renders at a given focus and inspects samples
 * or their sum. The kernel is centred on the first sample and wraps to the far edges, so negative
 * offsets are found at high columns and rows. The radius shrinks with focus as radius * (1 -
 * focus), and a false result means the kernel was too small to blur. Images are filled with a
 * known value beforehand, so leftovers show.
 */
#include "BokehKernelImage.h"

#include "ApertureOutlines.h"
#include "BokehKernelSettings.h"
#include "KernelShapeDescriptorUsingEllipse.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The area starts at (3, 5) rather than at the origin, so code that mixes up image coordinates and
// sample offsets gives wrong results.
SingleChannelImage<float> filled(int w, int h, float value)
{
    SingleChannelImage<float> image(IntRect(3, 5, 3 + w, 5 + h));
    for (int y = 5; y < 5 + h; ++y)
        for (int x = 3; x < 3 + w; ++x)
            *image.SampleAt(x, y) = value;
    return image;
}

// Column and row count from the area's corner, so (0, 0) is the kernel's centre sample wherever
// the area starts.
float at(const SingleChannelImage<float>& image, int column, int row)
{
    return *image.SampleAt(image.area.left + column, image.area.top + row);
}

double sumOf(const SingleChannelImage<float>& image)
{
    double sum = 0.0;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            sum += *image.SampleAt(x, y);
    return sum;
}

// Returns one shape for each of the three descriptor classes, so a loop over the list exercises
// the renderer's separate drawing paths.
std::vector<KernelShapeDescriptorPtr> everyShape()
{
    FloatPolygon polygon;
    BuildBladePolygon(polygon, 5, 0.0f, 0.0f);
    QuadraticBezierConnectedCurveList curves;
    BuildHeartCurves(curves, 0.0f);
    return {std::make_shared<KernelShapeDescriptorUsingEllipse>(),
            std::make_shared<KernelShapeDescriptorUsingPolygon>(polygon),
            std::make_shared<KernelShapeDescriptorUsingQuadraticBezierCurve>(curves)};
}

// Carries a type number the renderer has no drawing path for, which lets a test reach its
// fallback.
class UnknownShape : public KernelShapeDescriptor
{
public:
    UnknownShape() : KernelShapeDescriptor(7) {}
    void Configure(float, float, float, float, float, float, float) override {}
};

} // namespace

TEST(BokehKernelImage, SharpFocusGivesTheIdentityForEveryShape)
{
    for (const KernelShapeDescriptorPtr& shape : everyShape()) {
        BokehKernelSettings settings;
        settings.SetShape(shape, 0.2f, 0.0f, 0.0f, 10.0f, 1.0f);
        SingleChannelImage<float> image = filled(16, 16, 0.7f);
        EXPECT_FALSE(RenderBokehKernel(settings, image, 1.0f, 0.0f, 0.0f));
        EXPECT_EQ(at(image, 0, 0), 1.0f);
        // With 1 at the first sample, a sum of exactly 1 shows that the 0.7 fill was cleared from
        // the rest of the image.
        EXPECT_EQ(sumOf(image), 1.0);
    }
}

TEST(BokehKernelImage, KernelsBelowHalfAPixelAreTrivial)
{
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.0f, 0.0f, 10.0f, 1.0f);
    SingleChannelImage<float> image = filled(32, 32, 0.0f);
    // Radius 10 at focus 0.9 leaves 1 pixel, enough to blur; at 0.97 it leaves 0.3, which is below
    // half a pixel.
    EXPECT_TRUE(RenderBokehKernel(settings, image, 0.9f, 0.0f, 0.0f));
    EXPECT_FALSE(RenderBokehKernel(settings, image, 0.97f, 0.0f, 0.0f));
}

TEST(BokehKernelImage, DiscLiesWrappedAroundTheFirstSample)
{
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.0f, 0.0f, 5.0f, 1.0f);
    SingleChannelImage<float> image = filled(64, 64, 0.5f);
    EXPECT_TRUE(RenderBokehKernel(settings, image, 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(sumOf(image), 1.0, 1e-6);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            // Rows and columns 0 to 5 hold the centre and one side of the disc, 59 to 63 the
            // wrapped other side.
            const bool inSupport = (r <= 5 || r >= 59) && (c <= 5 || c >= 59);
            if (!inSupport) {
                ASSERT_EQ(at(image, c, r), 0.0f) << c << "," << r;
            }
        }
    // Both offsets are +1e-4: dy = -5 (row 5) is inside, dy = +5 (row 59)
    // outside; dx = -5 (column 59) inside, dx = +5 (column 5) outside.
    EXPECT_GT(at(image, 0, 5), 0.0f);
    EXPECT_EQ(at(image, 0, 59), 0.0f);
    EXPECT_GT(at(image, 59, 0), 0.0f);
    EXPECT_EQ(at(image, 5, 0), 0.0f);
    // Every written sample of the disc has the same value.
    EXPECT_FLOAT_EQ(at(image, 0, 0), at(image, 62, 61));
}

TEST(BokehKernelImage, ImagesTooSmallForTheSupportStayInBoundsAndNormalised)
{
    for (const KernelShapeDescriptorPtr& shape : everyShape()) {
        BokehKernelSettings settings;
        // A radius of 30 with aspect 2 spans far more than 9 by 6 samples, so the shape wraps
        // around the image several times. The weights must still sum to 1 over the samples that
        // exist.
        settings.SetShape(shape, 0.1f, 0.0f, 0.0f, 30.0f, 2.0f);
        SingleChannelImage<float> image = filled(9, 6, 0.0f);
        EXPECT_TRUE(RenderBokehKernel(settings, image, 0.0f, 1.0f, 0.7f));
        EXPECT_NEAR(sumOf(image), 1.0, 1e-5);
    }
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.0f, 0.0f, 30.0f, 1.0f);
    // An empty image has no sample to write or normalise, yet the call still returns true, since
    // the result speaks of the kernel's size and not of what was drawn.
    SingleChannelImage<float> empty(IntRect(0, 0, 0, 0));
    EXPECT_TRUE(RenderBokehKernel(settings, empty, 0.0f, 0.0f, 0.0f));
}

TEST(BokehKernelImage, UnknownShapeLeavesTheImage)
{
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<UnknownShape>(), 0.0f, 0.0f, 0.0f, 4.0f, 1.0f);
    SingleChannelImage<float> image = filled(8, 8, 0.25f);
    EXPECT_TRUE(RenderBokehKernel(settings, image, 0.0f, 0.0f, 0.0f));
    // 64 samples of 0.25 make exactly 16, so the image was neither cleared nor normalised.
    EXPECT_EQ(sumOf(image), 16.0);
}

TEST(BokehKernelImage, RotatedSupportCoversTheStretchedShape)
{
    // Aspect 3 along 45 degrees: the kernel reaches about 21 pixels along the
    // diagonal, beyond its unrotated half-extents of 21 by 7 in one axis.
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.0f, 0.0f, 7.0f, 3.0f);
    SingleChannelImage<float> image = filled(64, 64, 0.0f);
    RenderBokehKernel(settings, image, 0.0f, 1.0f, float(M_PI / 4));
    // Offset (13, 13) is 18.4 pixels long: inside the reach of 21 along the stretch, but outside
    // the 7 across it. Row 51 is the wrapped place of 13 upwards.
    EXPECT_GT(at(image, 13, 64 - 13), 0.0f);  // (13, 13) along the stretch, y up
    EXPECT_EQ(at(image, 13, 13), 0.0f);       // (13, -13) across it
}

TEST(BokehKernelImage, AspectAndSectorCounts)
{
    EXPECT_EQ(AspectFromStretch(0.0f), 1.0f);
    EXPECT_EQ(AspectFromStretch(100.0f), 5.0f);
    BokehKernelSettings settings;
    // Sectors are needed just for aspects above 1: a slight stretch of 1.04 already takes 5, while
    // 1 and 0.5 take none.
    for (auto [aspect, sectors] : {std::pair<float, int>{1.0f, 0}, {1.04f, 5}, {5.0f, 20}, {0.5f, 0}}) {
        settings.aspect = aspect;
        EXPECT_EQ(StretchSectorCount(settings), sectors) << aspect;
    }
    // NaN has to be caught before the count is computed, because converting it to an integer is
    // undefined.
    settings.aspect = std::nanf("");
    EXPECT_EQ(StretchSectorCount(settings), 0);
}
