// Masks by colour from the colours under a brush label.
#include "ColorCloud.h"
#include "ColorManager.h"
#include "SegmentationFixtures.h"

#include <gtest/gtest.h>

using namespace SegmentationFixtures;

namespace
{

// A colour image already in the cloud's colour space.
BFImageBufferPtr cloudColours(IntRect const& area, std::function<Colour(int, int)> const& colour)
{
    // Only the tag is set and no sample is converted, so a test can put a colour exactly on a cell
    // boundary.
    BFImageBufferPtr image = rgbImage(area, colour);
    image->organization.SetColorSpace(ColorCloud::kCloudColorSpace);
    return image;
}

struct CloudRun
{
    bool ok = false;
    BFImageBufferPtr mask;
    int marked = 0;
};

CloudRun build(BFImageBufferPtr const& colours, BFImageBufferPtr const& labels, int dilation = 0)
{
    CloudRun run;
    // The fill of 7 is neither 0 nor 32768, the values a built mask holds in these tests, so a
    // pixel that was never written stands out.
    run.mask = plane16(labels->area, 7);
    ColorCloud cloud;
    cloud.dilation_count = dilation;
    // The steps depend on each other in this order, and the first one to fail skips the rest and
    // leaves ok false.
    run.ok = cloud.set_images(colours, run.mask, labels) && cloud.convert_colours() && cloud.initialize() &&
             cloud.dilate() && cloud.build_the_mask();
    run.marked = cloud.markedCells();
    return run;
}

}  // namespace

TEST(ColorCloud, CellsOfColours)
{
    ColorCloud cloud;
    ASSERT_TRUE(cloud.initialize_the_cloud() == false);  // no grid yet
    cloud.plane_size = 65 * 65;
    struct Case
    {
        float c[3];
        int k[3];
    };
    for (Case const& c : {Case{{0.5f, 0.0f, 0.0f}, {32, 32, 32}}, Case{{1.5f, -1.2f, 1.0f}, {64, 0, 64}},
                          Case{{-0.1f, 0.99f, NAN}, {0, 63, 0}}}) {
        // Channel 0 spans 0 to 1 in 64 steps, the other two -1 to 1 in 32 steps per unit, so each
        // axis has cells 0 to 64. For example 0.99 on axis 1 gives (0.99 + 1) * 32 = 63.68, cell
        // 63. Values beyond the range are held to the end cells (1.5 to 64, -1.2 to 0), and NaN
        // goes to 0.
        cloud.offset[0] = 0;
        cloud.scale[0] = 64;
        cloud.offset[1] = cloud.offset[2] = -1;
        cloud.scale[1] = cloud.scale[2] = 32;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(cloud.coordinate(axis, c.c[axis]), c.k[axis]) << axis;
        // Axis 0 is the slowest: cells (32, 32, 32) give 32 * 4225 + 32 * 65 + 32 = 137312.
        EXPECT_EQ(cloud.cellOf(c.c[0], c.c[1], c.c[2]), c.k[0] * 65 * 65 + c.k[1] * 65 + c.k[2]);
    }
}

TEST(ColorCloud, PixelsInTheCellsUnderTheBrushAreSelected)
{
    IntRect const area(0, 0, 40, 30);
    // Left half one colour, right half a colour just across a cell boundary
    // (channel 0 at 0.5 is cell 32, at 0.4999 cell 31).
    BFImageBufferPtr const colours = cloudColours(area, [](int x, int) {
        return x < 20 ? Colour{0.5f, 0.1f, -0.2f} : Colour{0.4999f, 0.1f, -0.2f};
    });
    // Label 4 counts as brush here and label 1 does not. The four marked pixels share one colour,
    // hence the single cell expected below.
    BFImageBufferPtr labels = plane16(area, 1);
    for (int x = 2; x < 6; ++x)
        *at16(*labels, x, 10) = 4;
    CloudRun const one = build(colours, labels);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.marked, 1);
    // Far from the marked pixels but of their colour: selection goes by cell, not by position. The
    // neighbour at x = 20 differs by 0.0001 and is still left out.
    EXPECT_EQ(*at16(*one.mask, 19, 29), 32768);
    EXPECT_EQ(*at16(*one.mask, 20, 0), 0);

    // No labelled pixel: an empty cloud and an all-zero mask.
    CloudRun const none = build(colours, plane16(area, 1));
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.marked, 0);
    EXPECT_EQ(*at16(*none.mask, 5, 5), 0);
    EXPECT_EQ(*at16(*none.mask, 30, 20), 0);
}

TEST(ColorCloud, DilationGrowsTheCloudByACube)
{
    IntRect const area(0, 0, 4, 1);
    // Each pixel is labelled and has the same colour, so the cloud is one cell before it grows.
    BFImageBufferPtr labels = plane16(area, 4);
    // The middle cell, then a corner cell.
    CloudRun const middle = build(cloudColours(area, [](int, int) { return Colour{0.5f, 0.0f, 0.0f}; }), labels, 1);
    ASSERT_TRUE(middle.ok);
    // One step reaches one cell to both sides on each axis: 3 * 3 * 3 = 27. Two steps give 5 * 5 *
    // 5 = 125.
    EXPECT_EQ(middle.marked, 27);
    CloudRun const corner = build(cloudColours(area, [](int, int) { return Colour{0.0f, -1.0f, -1.0f}; }), labels, 1);
    // The colour falls in cell (0, 0, 0), where growth has room on one side only: 2 * 2 * 2 = 8.
    // Without the clipping, cells would wrap into neighbouring rows.
    EXPECT_EQ(corner.marked, 8);
    CloudRun const twice = build(cloudColours(area, [](int, int) { return Colour{0.5f, 0.0f, 0.0f}; }), labels, 2);
    EXPECT_EQ(twice.marked, 125);
}

TEST(ColorCloud, RefusesImagesItCannotRead)
{
    IntRect const area(0, 0, 8, 8);
    BFImageBufferPtr const colours = cloudColours(area, [](int, int) { return Colour{0.5f, 0.0f, 0.0f}; });
    BFImageBufferPtr const labels = plane16(area, 4);

    // 16-bit colours, 8-bit labels: scanning fails before any cell is marked.
    auto colours16 = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    auto labels8 = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 1);
    // Each pair spoils one image and keeps the other readable, so either fault must be enough by
    // itself.
    for (auto const& [c, l] : {std::pair{colours16, labels}, std::pair{colours, labels8}}) {
        ColorCloud cloud;
        BFImageBufferPtr mask = plane16(area, 7);
        // Setting the images succeeds even for these formats; the refusal comes from initialize(),
        // and the mask keeps its fill.
        ASSERT_TRUE(cloud.set_images(c, mask, l));
        EXPECT_FALSE(cloud.initialize());
        EXPECT_EQ(cloud.markedCells(), 0);
        EXPECT_EQ(*at16(*mask, 3, 3), 7);
    }

    // On a device the colours are not converted and no mask is written.
    ColorCloud device;
    BFImageBufferPtr mask = plane16(area, 7);
    ASSERT_TRUE(device.set_images(colours, mask, labels));
    device.deviceMode = true;
    EXPECT_FALSE(device.convert_colours());
    EXPECT_EQ(*at16(*mask, 3, 3), 7);
}

TEST(ColorCloud, ConvertsACopyAndLeavesTheCallersColours)
{
    IntRect const area(0, 0, 6, 6);
    BFImageBufferPtr const colours = rgbImage(area, [](int x, int) {
        return x < 3 ? Colour{0.8f, 0.2f, 0.1f} : Colour{0.1f, 0.3f, 0.8f};
    });
    // A space other than the cloud's own, so convert_colours() has real work to do, unlike with
    // cloudColours().
    colours->organization.SetColorSpace(ColorManager::kProPhotoRGB);
    BFImageBufferPtr labels = plane16(area, 1);
    *at16(*labels, 0, 0) = 4;
    CloudRun const run = build(colours, labels);
    ASSERT_TRUE(run.ok);
    // Both the sample and the tag are checked, since converting in place would change the caller's
    // image.
    EXPECT_FLOAT_EQ(*TypedSample<float>(*colours, 0, 0, 0), 0.8f);
    EXPECT_EQ(colours->organization.colorSpace, ColorManager::kProPhotoRGB);
    EXPECT_EQ(*at16(*run.mask, 2, 5), 32768);
    EXPECT_EQ(*at16(*run.mask, 3, 5), 0);
}
