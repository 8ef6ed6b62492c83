// Label maps painted from segmentation marks: the rules of each kind of
// mark, and the compute device and the 2-D painter painting the same pixels.
#include "CoordinatePolygon.h"
#include "OpenCLTestDevice.h"
#include "PaintSegmentationLabels.h"
#include "SegmentationRegion.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// 160 x 120: the diagonal is 200, so one width unit is 2 pixels.
QRectF const kImage(0, 0, 160, 120);

// Fills the plane with 99, a value that no label check expects (those look for 1 background, 3
// foreground and 4 undecided). A pixel the painter skipped therefore can't pass for a painted one,
// and a refused call can be seen to have left the plane alone.
BFImageBufferPtr plane(IntRect const& area)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 2);
    // The area is half open: right and bottom are the first column and row outside it.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(*image, x, y, 0) = 99;
    return image;
}

uint16_t at(BFImageBufferPtr const& image, int x, int y)
{
    // Coordinates are positions in the image, not offsets into the buffer: a plane whose area
    // starts at (3, 2) is read from x = 3 and y = 2. Nothing here checks the range, so callers
    // must stay inside the area.
    return *TypedSample<uint16_t>(*image, x, y, 0);
}

// Normalised coordinates of a pixel position of kImage.
QPointF normal(double x, double y)
{
    return CoordinatePolygon::toNormalized(kImage, QPointF(x, y));
}

// Takes pixel positions and stores them normalised, while the width stays in width units. In
// kImage a unit is 2 pixels across, so a stroke of width w has a radius of w pixels. The mark is
// returned so that a test can set padding or region type afterwards; the helper itself never
// releases it.
CoordinatePolygon* addMark(SegmentationRegion& region, int type, int subType, bool include,
                           std::vector<QPointF> const& pixels, double width = 1.0)
{
    CoordinatePolygon* mark = region.addPolygon(type);
    mark->setSubType(subType);
    mark->setInclude(include);
    mark->setBaseWidth(width);
    for (QPointF const& p : pixels)
        mark->appendCoordinate(CoordinateData(normal(p.x(), p.y())));
    return mark;
}

std::vector<QPointF> square(double left, double top, double right, double bottom)
{
    // The first corner is not repeated at the end, so the left side exists only if the painter
    // closes the polygon. Checks on the left edge, such as (40, 60) for a square starting at x =
    // 40, cover that closing side.
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Pixels where the maps differ although neither map holds the other's value
// at that pixel or one of its eight neighbours.
int differencesBeyondAnEdge(BFImageBufferPtr const& a, BFImageBufferPtr const& b, int* differing)
{
    // Looks for v in the 3 x 3 block around the pixel.
    auto nearby = [](BFImageBufferPtr const& m, int x, int y, uint16_t v) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int const u = x + dx, w = y + dy;
                // The block is clipped to the map's area before at() reads it, because on the
                // border up to five of the nine positions lie outside.
                if (u >= m->area.left && u < m->area.right && w >= m->area.top && w < m->area.bottom &&
                    at(m, u, w) == v)
                    return true;
            }
        return false;
    };
    int beyond = 0;
    *differing = 0;
    // Walks the area of a and reads b at the same positions, so both maps must cover the same
    // area.
    for (int y = a->area.top; y < a->area.bottom; ++y)
        for (int x = a->area.left; x < a->area.right; ++x) {
            if (at(a, x, y) == at(b, x, y))
                continue;
            ++*differing;
            // A difference is tolerated only when both lookups succeed. With rows 1 1 3 3 in a and
            // 1 3 3 3 in b, the second pixel differs, but a has a 3 to its right and b has a 1 to
            // its left: the edge just moved by one pixel. If either lookup fails, the pixel counts
            // as beyond an edge.
            beyond += !(nearby(a, x, y, at(b, x, y)) && nearby(b, x, y, at(a, x, y)));
        }
    return beyond;
}

}  // namespace

TEST(PaintSegmentationLabels, EachKindOfMarkPaintsByItsRule)
{
    IntRect const area(0, 0, 160, 120);

    // A lone polygon of two points cannot be painted.
    SegmentationRegion two;
    addMark(two, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, {{10, 10}, {50, 50}});
    BFImageBufferPtr untouched = plane(area);
    // The refusal has to come before anything is written: the plane must still hold 99 afterwards.
    EXPECT_FALSE(PaintSegmentationLabels(two, untouched, nullptr, kImage, false));
    EXPECT_EQ(at(untouched, 30, 30), 99);

    // A first excluding polygon: foreground outside, background inside, undecided outline.
    SegmentationRegion exclude;
    addMark(exclude, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, false, square(40, 30, 120, 90));
    BFImageBufferPtr labels = plane(area);
    ASSERT_TRUE(PaintSegmentationLabelsPainter(exclude, labels, nullptr, kImage, false));
    EXPECT_EQ(at(labels, 10, 10), 3);
    EXPECT_EQ(at(labels, 80, 60), 1);
    // The left edge is the side that closes the polygon, the right edge an ordinary one; both must
    // carry the outline label.
    EXPECT_EQ(at(labels, 40, 60), 4);
    EXPECT_EQ(at(labels, 120, 60), 4);

    // An include marker over foreground: the band keeps its foreground pixels
    // and turns the rest undecided; the core is foreground.
    SegmentationRegion marker;
    // This polygon covers the left half, x from 0 to 80, so the marker drawn next from x = 60 to
    // 100 lies half over foreground and half over background.
    addMark(marker, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, square(0, 0, 80, 120));
    CoordinatePolygon* include = addMark(marker, CoordinatePolygon::MarkerType, CoordinatePolygon::Include, true,
                                         {{60, 60}, {100, 60}}, 2.0);  // core radius 2
    include->setBorderPaddingWidth(3.0);                               // band radius 5
    labels = plane(area);
    ASSERT_TRUE(PaintSegmentationLabelsPainter(marker, labels, nullptr, kImage, false));
    // y = 64 is 4 pixels from the marker's centre line: outside the core of radius 2 but inside
    // the band of radius 5. At x = 70 the polygon has already painted 3, at x = 90 the map holds
    // background, hence the two different results for the same distance.
    EXPECT_EQ(at(labels, 70, 64), 3) << "band pixel of the foreground polygon";
    EXPECT_EQ(at(labels, 90, 64), 4) << "band pixel outside it";
    EXPECT_EQ(at(labels, 90, 60), 3) << "core";
    EXPECT_EQ(at(labels, 90, 70), 1) << "beyond the band";

    // Lasso mode paints only lasso markers on a background map: the encircled
    // area becomes undecided; the other marks are left out.
    SegmentationRegion lasso;
    // The polygon fills the whole image on purpose. If lasso mode painted it, the pixel at (100,
    // 100) would be 3 instead of 1.
    addMark(lasso, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, square(0, 0, 160, 120));
    addMark(lasso, CoordinatePolygon::MarkerType, CoordinatePolygon::Lasso, true, square(20, 20, 60, 60));
    labels = plane(area);
    ASSERT_TRUE(PaintSegmentationLabelsPainter(lasso, labels, nullptr, kImage, true));
    EXPECT_EQ(at(labels, 40, 40), 4);
    EXPECT_EQ(at(labels, 100, 100), 1);
    // Outside lasso mode the lasso is left out and the polygon fills.
    labels = plane(area);
    // Same region and same pixel as the lasso check above: only the mode flag differs, and the
    // result goes from 4 to 3.
    ASSERT_TRUE(PaintSegmentationLabelsPainter(lasso, labels, nullptr, kImage, false));
    EXPECT_EQ(at(labels, 40, 40), 3);

    // Difference marks go into the pristine map by the same rules.
    SegmentationRegion difference;
    // The two squares don't touch, so a pixel inside one is background in the map of the other.
    // The four interior checks below would show a mark that went into the wrong map or into both.
    addMark(difference, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, square(10, 10, 50, 50));
    addMark(difference, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, square(90, 30, 130, 70))
        ->setRegionType(CoordinatePolygon::DifferenceRegion);
    labels = plane(area);
    BFImageBufferPtr pristine = plane(area);
    ASSERT_TRUE(PaintSegmentationLabelsPainter(difference, labels, pristine, kImage, false));
    EXPECT_EQ(at(labels, 30, 30), 3);
    EXPECT_EQ(at(labels, 110, 50), 1);
    EXPECT_EQ(at(pristine, 110, 50), 3);
    EXPECT_EQ(at(pristine, 30, 30), 1);
    EXPECT_EQ(at(pristine, 90, 50), 4);
}

TEST(PaintSegmentationLabels, DeviceAndPainterPaintTheSamePixels)
{
    // Declared first, so it is destroyed last, after the enabled device has gone.
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);

    SegmentationRegion region;
    std::vector<QPointF> blob;
    // A closed curve of 40 points around (80.3, 60.2). The sine term lets the horizontal radius
    // swing between 40 and 60, which gives curved and slanted edges; the fractional positions keep
    // them off whole pixels, where rounding matters most.
    for (int k = 0; k < 40; ++k) {
        double const a = 2 * M_PI * k / 40;
        blob.push_back({80.3 + 50 * std::cos(a) * (1 + 0.2 * std::sin(3 * a)), 60.2 + 40 * std::sin(a)});
    }
    addMark(region, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, blob, 1.5);
    // Core radius 2.5 and, with the padding, band radius 4.5 pixels.
    addMark(region, CoordinatePolygon::MarkerType, CoordinatePolygon::Exclude, false,
            {{60.5, 50.2}, {75.1, 58.7}, {90.4, 52.3}}, 2.5)
        ->setBorderPaddingWidth(2.0);
    addMark(region, CoordinatePolygon::MarkerType, CoordinatePolygon::Include, true, {{20.2, 100.7}, {140.6, 15.1}},
            1.2);
    // A marker of a single point, which must still paint a dot: (10, 10) is expected to be
    // undecided below.
    addMark(region, CoordinatePolygon::MarkerType, CoordinatePolygon::Border, true, {{10.5, 10.5}}, 3.0);
    addMark(region, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, false, square(100.2, 80.4, 150.7, 110.3))
        ->setRegionType(CoordinatePolygon::DifferenceRegion);

    // Smaller than kImage and not starting at zero, so a painter that mixes up buffer offsets and
    // image positions shifts its marks. Coordinates are still normalised against the whole kImage.
    IntRect const area(3, 2, 157, 118);
    BFImageBufferPtr gpuLabels = plane(area), gpuPristine = plane(area);
    BFImageBufferPtr cpuLabels = plane(area), cpuPristine = plane(area);
    ASSERT_TRUE(PaintSegmentationLabelsGPU(region, gpuLabels, gpuPristine, kImage, false));
    ASSERT_TRUE(PaintSegmentationLabelsPainter(region, cpuLabels, cpuPristine, kImage, false));

    for (auto const& [gpu, cpu] : {std::pair{gpuLabels, cpuLabels}, std::pair{gpuPristine, cpuPristine}}) {
        int differing = 0;
        // This demands that no pixel differs away from an edge. It would accept edges that are off
        // by one pixel everywhere, so the next check also limits the number: 154 x 116 / 50 allows
        // fewer than 357 differing pixels.
        EXPECT_EQ(differencesBeyondAnEdge(gpu, cpu, &differing), 0);
        EXPECT_LT(differing, area.Width() * area.Height() / 50) << "differences only along edges";
    }
    // Fixed values guard against both painters agreeing on a wrong or empty map. (80, 90) is
    // inside the blob and clear of the markers, (100, 95) lies on the left outline of the
    // difference square.
    EXPECT_EQ(at(gpuLabels, 80, 90), 3);
    EXPECT_EQ(at(gpuLabels, 10, 10), 4);
    EXPECT_EQ(at(gpuPristine, 125, 95), 1);
    EXPECT_EQ(at(gpuPristine, 100, 95), 4);
}

// An ellipse of 5000 points is refused by the device path with false, and the general entry point
// must still paint it.
TEST(PaintSegmentationLabels, MarksTooLongForTheDeviceArePaintedByThePainter)
{
    SegmentationRegion region;
    std::vector<QPointF> many;
    for (int k = 0; k < 5000; ++k)
        many.push_back({80 + 50 * std::cos(2 * M_PI * k / 5000), 60 + 40 * std::sin(2 * M_PI * k / 5000)});
    addMark(region, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, true, many);
    BFImageBufferPtr labels = plane(IntRect(0, 0, 160, 120));
    EXPECT_FALSE(PaintSegmentationLabelsGPU(region, labels, nullptr, kImage, false));
    // The same plane is used again, so the painter must also write the background: (5, 5) lies
    // outside the ellipse and has to become 1.
    ASSERT_TRUE(PaintSegmentationLabels(region, labels, nullptr, kImage, false));
    EXPECT_EQ(at(labels, 80, 60), 3);
    EXPECT_EQ(at(labels, 5, 5), 1);
}
