/*
 * Renders blur kernel shapes into small single-channel images and checks individual pixels. Each
 * test fills a settings object with a shape, a radius of 20 and optional hollowing, then renders
 * it and reads pixels relative to the image's corner.
 */
#include "KernelPreview.h"

#include "ApertureOutlines.h"
#include "BokehKernelSettings.h"
#include "KernelShapeDescriptorUsingEllipse.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Column and row count from the area's corner, so the tests use the same numbers whatever the
// image's origin.
float at(const SingleChannelImage<float>& image, int column, int row)
{
    return *image.SampleAt(image.area.left + column, image.area.top + row);
}

} // namespace

TEST(KernelPreview, EmptyImageGetsNothing)
{
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.0f, 0.0f, 20.0f, 1.0f);
    SingleChannelImage<float> image(IntRect(0, 0, 0, 10));
    // Nothing is asserted: the test passes if a width of 0 is handled without a crash.
    RenderKernelPreview(settings, image, 0.0f, 0.0f, 0.0f);
}

TEST(KernelPreview, DiscIsCentredWithAHalfPixelEdge)
{
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.0f, 0.0f, 20.0f, 1.0f);
    SingleChannelImage<float> image(IntRect(100, 200, 164, 264));
    RenderKernelPreview(settings, image, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(at(image, 32, 32), 1.0f);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            const double d = std::hypot(c - 32, r - 32);
            // The soft edge runs about half a pixel either side of radius 20. Pixels between 19.4
            // and 20.6 are left out of the exact checks.
            if (d > 20.6) {
                ASSERT_EQ(at(image, c, r), 0.0f);
            }
            if (d < 19.4) {
                ASSERT_EQ(at(image, c, r), 1.0f);
            }
        }
    // This pixel lies exactly 20 from the centre, on the edge, so it must be partly covered.
    EXPECT_GT(at(image, 52, 32), 0.0f);
    EXPECT_LT(at(image, 52, 32), 1.0f);
}

TEST(KernelPreview, FirstBladeVertexPointsRightAndHollowCentreReadsHalf)
{
    FloatPolygon pentagon;
    BuildBladePolygon(pentagon, 5, 0.0f, 0.0f);
    BokehKernelSettings settings;
    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingPolygon>(pentagon), 0.0f, 0.0f, 0.0f, 20.0f, 1.0f);
    SingleChannelImage<float> image(IntRect(0, 0, 64, 64));
    RenderKernelPreview(settings, image, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(at(image, 32 + 18, 32), 1.0f);
    // The flat side is at 20 * cos(36 degrees) = 16.2, so 18 is outside on the left but still
    // inside towards the vertex on the right.
    EXPECT_EQ(at(image, 32 - 18, 32), 0.0f);  // a flat side, 0.81 of the radius away

    settings.SetShape(std::make_shared<KernelShapeDescriptorUsingEllipse>(), 0.0f, 0.5f, 0.5f, 20.0f, 1.0f);
    RenderKernelPreview(settings, image, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(at(image, 32, 32), 0.5f);
}
