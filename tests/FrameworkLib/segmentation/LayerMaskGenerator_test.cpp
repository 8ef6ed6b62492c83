/*
 * Checks the two ways LayerMaskGenerator draws one brush stroke: CompositeStroke lays dab after
 * dab over the mask and builds up strength, while GenerateStrokeMaskByDistance gives a pixel the
 * value of its strongest dab. Tests build a stroke with brush, draw it into a zeroed mask and read
 * pixels with at; (0.5, 0.5) is the image centre and full strength is 32768. For a single dab both
 * methods must agree, and extreme settings must not push them out of range. The distance method
 * must also give the same pixels in strips as in one piece.
 */
#include "LayerMaskGenerator.h"

#include "AbortAtPoll.h"
#include "BrushStroke.h"
#include "DummyAbortTester.h"
#include "RenderAbortException.h"

#include <gtest/gtest.h>

namespace {

const IntRect kImage(0, 0, 1000, 1000);

// The width is a fraction of the image diagonal: 0.15 x 1414.2 gives a dab 212.1 pixels across, a
// radius of 106.07.
BrushStroke brush(QPolygonF points, double width = 0.15, int feathering = 50, int pressure = 100)
{
    BrushStroke stroke(points);
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    stroke.setPressure(pressure);
    return stroke;
}

SingleChannelImage<unsigned short> zeroMask(const IntRect& area)
{
    SingleChannelImage<unsigned short> mask(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask.SampleAt(x, y) = 0;
    return mask;
}

unsigned short at(const SingleChannelImage<unsigned short>& mask, int x, int y)
{
    return *mask.SampleAt(x, y);
}

}  // namespace

TEST(LayerMaskGenerator, OneDabHasTheBrushProfileByEitherMethod)
{
    DummyAbortTester never;
    BrushStroke const stroke = brush(QPolygonF({QPointF(0.5, 0.5)}));
    auto composited = zeroMask(kImage);
    auto nearest = zeroMask(kImage);
    LayerMaskGenerator::CompositeStroke(stroke, composited, kImage, never, nullptr);
    LayerMaskGenerator::GenerateStrokeMaskByDistance(stroke, nearest, kImage, never);

    // Radius 106.066 and feather 53.298 pixels: full strength to 52.77 px,
    // nothing from 159.36 px on.
    const struct { int distance; unsigned short value; } profile[] = {
        {0, 32768}, {53, 32768}, {80, 27445}, {100, 19169}, {120, 10105}, {140, 2851}, {159, 1}, {160, 0}, {200, 0}};
    // The composited dab is read both to the right and upwards, so a dab stretched along one axis
    // would not pass.
    for (const auto& p : profile)
    {
        EXPECT_EQ(at(composited, 500 + p.distance, 500), p.value) << p.distance;
        EXPECT_EQ(at(composited, 500, 500 - p.distance), p.value) << p.distance;
        EXPECT_EQ(at(nearest, 500 + p.distance, 500), p.value) << p.distance;
    }
    // The coarse grid also takes in directions off the two axes, where the table above says
    // nothing.
    for (int y = 0; y < 1000; y += 7)
        for (int x = 0; x < 1000; x += 7)
            ASSERT_EQ(at(composited, x, y), at(nearest, x, y)) << x << "," << y;
}

TEST(LayerMaskGenerator, CompositingAccumulatesWhereTheNearestPointKeepsTheLargestDab)
{
    DummyAbortTester never;
    QPolygonF line;
    // Ten points 20 pixels apart, from x = 400 to 580. A dab reaches about 159 pixels, so
    // neighbouring dabs overlap heavily and the two methods give clearly different results.
    for (int i = 0; i < 10; ++i)
        line << QPointF(0.40 + 0.02 * i, 0.5);
    auto composited = zeroMask(kImage);
    auto nearest = zeroMask(kImage);
    LayerMaskGenerator::CompositeStroke(brush(line), composited, kImage, never, nullptr);
    LayerMaskGenerator::GenerateStrokeMaskByDistance(brush(line), nearest, kImage, never);

    // Single-dab masks of every point, combined by hand.
    std::vector<SingleChannelImage<unsigned short>> singles;
    for (const QPointF& p : line)
    {
        // A fresh zeroed mask for each point, so that it holds this one dab and nothing
        // accumulated.
        singles.push_back(zeroMask(kImage));
        LayerMaskGenerator::CompositeStroke(brush(QPolygonF({p})), singles.back(), kImage, never, nullptr);
    }
    // The dabs reach from about 241 to 739 across and 341 to 659 down, so the grid includes a
    // margin that must stay zero.
    for (int y = 320; y < 680; y += 9)
        for (int x = 220; x < 780; x += 9)
        {
            int accumulated = 0;
            int largest = 0;
            for (const auto& single : singles)
            {
                int const v = at(single, x, y);
                // A dab fills its share of what is still missing: two dabs of 16384 give 16384,
                // then 16384 + 16384 x 16384 / 32768 = 24576. The division truncates at each step,
                // so the dabs are combined in the order of the points. The product is at most 2^30
                // and fits an int.
                accumulated = accumulated + (32768 - accumulated) * v / 32768;
                largest = std::max(largest, v);
            }
            ASSERT_EQ(at(composited, x, y), accumulated) << x << "," << y;
            ASSERT_EQ(at(nearest, x, y), largest) << x << "," << y;
        }
}

TEST(LayerMaskGenerator, StripsRenderLikeTheWholeMask)
{
    DummyAbortTester never;
    BrushStroke const stroke =
        brush(QPolygonF({QPointF(0.3, 0.3), QPointF(0.35, 0.36), QPointF(0.41, 0.33)}), 0.05, 30, 80);
    IntRect const area(200, 200, 500, 480);
    auto whole = zeroMask(area);
    LayerMaskGenerator::GenerateStrokeMaskByDistance(stroke, whole, kImage, never);
    auto strips = zeroMask(area);
    for (const IntRect& strip : area.DivideIntoHorizontalStrips(7))
    {
        // The view shares its pixels with the strips mask, so drawing into it fills that part of
        // the larger mask.
        SingleChannelImage<unsigned short> view(BFImageBuffer(strips, strip));
        LayerMaskGenerator::GenerateStrokeMaskByDistance(stroke, view, kImage, never);
    }
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ASSERT_EQ(at(strips, x, y), at(whole, x, y)) << x << "," << y;
}

TEST(LayerMaskGenerator, HostileBrushValuesStayWithinTheMaskRange)
{
    DummyAbortTester never;
    QPolygonF const centre({QPointF(0.5, 0.5)});
    // Settings beyond their range act like the nearest end: pressure 500 paints fully, -300 not at
    // all. The last two cases give positions that do not fit an int, for which a plain C++
    // conversion is undefined.
    const struct { const char* what; BrushStroke stroke; unsigned short centreValue; } cases[] = {
        {"zero width", brush(centre, 0.0), 0},
        {"pressure 500", brush(centre, 0.05, 50, 500), 32768},
        {"pressure 0", brush(centre, 0.05, 50, 0), 0},
        {"negative pressure", brush(centre, 0.05, 50, -300), 0},
        {"feathering 900", brush(centre, 0.05, 900, 100), 32768},
        {"point far outside", brush(QPolygonF({QPointF(1e30, -1e30)}), 0.05), 0},
        {"not a number", brush(QPolygonF({QPointF(std::nan(""), 0.5)}), 0.05), 0},
    };
    for (const auto& c : cases)
    {
        auto composited = zeroMask(IntRect(400, 400, 600, 600));
        auto nearest = zeroMask(IntRect(400, 400, 600, 600));
        LayerMaskGenerator::CompositeStroke(c.stroke, composited, kImage, never, nullptr);
        LayerMaskGenerator::GenerateStrokeMaskByDistance(c.stroke, nearest, kImage, never);
        EXPECT_EQ(at(composited, 500, 500), c.centreValue) << c.what;
        EXPECT_EQ(at(nearest, 500, 500), c.centreValue) << c.what;
        // A 16-bit sample can hold up to 65535, so a value above full strength would be stored as
        // it is and show up here.
        for (int y = 400; y < 600; y += 5)
            for (int x = 400; x < 600; x += 5)
                ASSERT_LE(at(composited, x, y), 32768) << c.what;
    }
    // A brush wider than the image paints all of it without a giant dab.
    auto huge = zeroMask(kImage);
    LayerMaskGenerator::CompositeStroke(brush(centre, 1e9), huge, kImage, never, nullptr);
    // The corner is 707 pixels from the dab's centre, the farthest a pixel of this image can be.
    EXPECT_EQ(at(huge, 0, 0), 32768);
}

TEST(LayerMaskGenerator, ErasingAndAbort)
{
    DummyAbortTester never;
    BrushStroke stroke = brush(QPolygonF({QPointF(0.5, 0.5)}));
    auto mask = zeroMask(IntRect(450, 450, 550, 550));
    LayerMaskGenerator::CompositeStroke(stroke, mask, kImage, never, nullptr);
    // The same dab has full strength at its centre, so erasing with it takes away all that the
    // first pass painted there.
    stroke.setErasing(true);
    LayerMaskGenerator::CompositeStroke(stroke, mask, kImage, never, nullptr);
    EXPECT_EQ(at(mask, 500, 500), 0);

    // An abort leaves the drawing as an exception, not as a return value, so callers must be ready
    // to catch it.
    AbortAtPoll abort(1);
    EXPECT_THROW(LayerMaskGenerator::GenerateStrokeMaskByDistance(stroke, mask, kImage, abort), RenderAbortException);
}
