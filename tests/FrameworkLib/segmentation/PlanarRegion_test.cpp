/*
 * Checks a region shaped as a straight band across the image (kind 2) or as one side of such a
 * band (kind 3), built on the fields of RadialRegion. A region is validated, copied, written to
 * text and read back, then hit-tested in image pixels. The hit code is handed to beginDrag() as
 * the handle, and drag() computes the new shape from the press point, the pointer and a start
 * region, so successive drags don't add up. The last test checks the paths and bounds drawn for
 * both kinds. One flag of SingleRegion is shared by all regions, so a test that sets it must clear
 * it again.
 */
#include "PlanarRegion.h"

#include "RegionTestImage.h"

#include <gtest/gtest.h>

#include <QJsonValue>

#include <cmath>

namespace {

using namespace RegionTestImage;

// A default region with only the kind changed. At angle 0 the half band covers the side above the
// centre line, towards smaller y.
PlanarRegion halfPlanar()
{
    PlanarRegion region;
    region.kind = 3;
    return region;
}

TEST(PlanarRegion, DefaultsAndValidate)
{
    PlanarRegion region;
    EXPECT_EQ(region.type(), 2);
    EXPECT_EQ(region.halfLength(), 50.0f);
    EXPECT_EQ(region.width(), 0.1f);
    EXPECT_EQ(region.feather, 1.0f);
    // The order is kind, erasing flag, centre x and y, half length, width, angle, feather.
    EXPECT_EQ(region.toString(), QStringLiteral("\"2 0 0 0 50 0.1 0 1\""));
    EXPECT_FLOAT_EQ(region.area(), 50.0f * 0.1f * 3.1415927f);

    // radiusX holds the half length. validate() puts back 50 whatever was stored there, and turns
    // a kind other than 2 or 3, here 5, into 2.
    region.radiusX = 7.0f;
    region.kind = 5;
    region.feather = std::nanf("");
    region.validate();
    EXPECT_EQ(region.halfLength(), 50.0f);
    EXPECT_EQ(region.kind, 2);
    // A NaN takes the radial replacement, not the planar default.
    EXPECT_EQ(region.feather, 0.4f);

    PlanarRegion half = halfPlanar();
    half.validate();
    EXPECT_EQ(half.type(), 3);
    EXPECT_EQ(half.regionType(), 3);
}

TEST(PlanarRegion, CloneAndEquality)
{
    PlanarRegion region = halfPlanar();
    region.setCenter(QPointF(0.1, -0.2));
    region.setWidth(0.3f);
    region.angle = 0.7f;
    region.setErasing(true);
    region.opacity = 0.6f;
    region.regionNumber = 4;
    region.setPodIndex(9);
    const std::unique_ptr<SingleRegion> copy = region.clone();
    // The clone is a plain RadialRegion: it has the shared fields but not the kind, so its type()
    // is 1. Code that needs the kind must take it from the region itself or copy-construct a
    // PlanarRegion.
    const auto *radial = dynamic_cast<const RadialRegion *>(copy.get());
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(dynamic_cast<const PlanarRegion *>(copy.get()), nullptr);
    EXPECT_EQ(*radial, region);
    EXPECT_EQ(radial->type(), 1);

    PlanarRegion other(region);
    // Neither the kind nor the hover handle takes part in the comparison, so equal regions may
    // still be of different kinds.
    other.kind = 2;
    other.hoverHandle = 3;
    EXPECT_EQ(other, region);
    EXPECT_EQ(other.regionType(), 2);
}

TEST(PlanarRegion, StrokeListString)
{
    PlanarRegion region;
    // The half length of 7 is read past and stays 50. After the feather of 0.2 come the pod index,
    // the opacity and the region number; toString() writes the pod index but not the last two.
    region.fromJsonValue(QJsonValue(QString("3 1 0.5 0 7 0.25 0.5 0.2 p6 0.4 2")));
    EXPECT_EQ(region.kind, 3);
    EXPECT_TRUE(region.isErasing());
    EXPECT_EQ(region.center(), QPointF(0.5, 0));
    EXPECT_EQ(region.halfLength(), 50.0f);
    EXPECT_EQ(region.width(), 0.25f);
    EXPECT_EQ(region.podIndex(), 6);
    EXPECT_EQ(region.opacity, 0.4f);
    EXPECT_EQ(region.regionNumber, 2);
    EXPECT_EQ(region.toString(), QStringLiteral("\"3 1 0.5 0 50 0.25 0.5 0.2 p6\""));

    const PlanarRegion before(region);
    // Kinds 1 and 4 are not planar, and the last text has six items where eight are needed.
    // Refused text must change nothing; the kind gets its own check because equality ignores it.
    for (const char *text : {"1 0 0 0 50 0.1 0 1", "4 0 0 0 50 0.1 0 1", "2 0 0 0 50 0.1"}) {
        region.fromJsonValue(QJsonValue(QString(text)));
        EXPECT_EQ(region, before) << text;
        EXPECT_EQ(region.kind, 3) << text;
    }
}

TEST(PlanarRegionGeometry, HitTests)
{
    // The band edges lie D x 0.1 x 2, about 721 pixels, from the centre line.
    const double edge = 0.2 * kD;
    // Codes of an active region: 5 centre handle, 4 band edge, 3 centre line, 2 inside the band, 0
    // no hit. An idle region answers only near its centre, with 1. A point 10 pixels past the edge
    // still counts as the edge, one 40 pixels past it does not. For kind 3 the side below the
    // centre line gives 0, even where a full band has its edge.
    struct Case {
        int kind;
        QPointF pos;
        bool active;
        int code;
    } cases[] = {
        {2, kMiddle + QPointF(0, edge + 10), true, 4},
        {2, kMiddle + QPointF(400, -edge), true, 4},
        {2, kMiddle + QPointF(5, 5), true, 5},
        {2, kMiddle + QPointF(300, 10), true, 3},
        {2, kMiddle + QPointF(-900, 300), true, 2},
        {2, kMiddle + QPointF(0, edge + 40), true, 0},
        {3, kMiddle + QPointF(0, -edge), true, 4},
        {3, kMiddle + QPointF(0, edge), true, 0},
        {3, kMiddle + QPointF(0, -300), true, 2},
        {3, kMiddle + QPointF(0, 300), true, 0},
        {2, kMiddle + QPointF(0, 15), false, 1},
        {3, kMiddle + QPointF(300, 0), false, 0},
    };
    for (const Case &c : cases) {
        PlanarRegion region;
        region.kind = c.kind;
        EXPECT_EQ(region.hitTest(c.pos, c.active, kImage, 1), c.code) << c.kind << " " << c.pos.x() << "," << c.pos.y();
    }
    // The flag is static and makes the hit test return 0 even at the centre. It must be cleared
    // below, or later tests in the same process would get no hits.
    SingleRegion::setShowOriginalActive(true);
    EXPECT_EQ(PlanarRegion().hitTest(kMiddle, true, kImage, 1), 0);
    SingleRegion::setShowOriginalActive(false);
}

TEST(PlanarRegionGeometry, WidthDrags)
{
    PlanarRegion region;
    region.beginDrag(pixel(0, 0.2), 4, kImage);
    const std::unique_ptr<SingleRegion> start = region.clone();
    // The width scales with the distance from the centre line: pressed at 0.2 and dragged to 0.4,
    // the starting width of 0.1 becomes 0.1 x 0.4 / 0.2 = 0.2. The sideways move of 0.3 has no
    // effect.
    region.drag(pixel(0.3, 0.4), 0, pixel(0, 0.2), *start, kImage);
    EXPECT_NEAR(region.width(), 0.2f, 1e-6);
    // On the centre line the ratio is 0 and the width stops at its minimum. A full band keeps its
    // angle.
    region.drag(pixel(0.3, 0), 0, pixel(0, 0.2), *start, kImage);
    EXPECT_EQ(region.width(), 0.001f);
    EXPECT_EQ(region.angle, 0.0f);
    // A press on the centre line gives no ratio: the width stays.
    region.drag(pixel(0.3, 0.4), 0, pixel(0, 0.2), *start, kImage);
    for (const QPointF &pos : {pixel(0, 0.3), pixel(0.1, 0)}) {
        // The press lies at distance 0 from the centre line, so the ratio would divide by zero.
        // The region keeps its current 0.2, not the 0.1 of the start region.
        region.drag(pos, 0, pixel(0.2, 0), *start, kImage);
        EXPECT_NEAR(region.width(), 0.2f, 1e-6);
    }
}

TEST(PlanarRegionGeometry, HalfBandTurnsOverWhenItsEdgeCrossesTheCentreLine)
{
    PlanarRegion region = halfPlanar();
    const QPointF press = pixel(0, -0.2);
    // The rest of the test relies on the press having caught the edge.
    ASSERT_EQ(region.hitTest(press, true, kImage, 1), 4);
    region.beginDrag(press, 4, kImage);
    const std::unique_ptr<SingleRegion> start = region.clone();
    const float pi = 3.141592654f;

    // The pointer is now 0.1 below the centre line while the press was 0.2 above it: the band
    // turns by pi and its width becomes 0.1 x 0.1 / 0.2 = 0.05.
    region.drag(pixel(0, 0.1), 0, press, *start, kImage);
    EXPECT_FLOAT_EQ(region.angle, pi);
    EXPECT_NEAR(region.width(), 0.05f, 1e-6);
    // Still on the far side, the angle stays pi and does not turn again, since the side is judged
    // against the start region. Going back above the line restores angle 0.
    region.drag(pixel(0, 0.3), 0, press, *start, kImage);
    EXPECT_FLOAT_EQ(region.angle, pi);
    EXPECT_NEAR(region.width(), 0.15f, 1e-6);
    region.drag(pixel(0, -0.1), 0, press, *start, kImage);
    EXPECT_FLOAT_EQ(region.angle, 0.0f);
    EXPECT_NEAR(region.width(), 0.05f, 1e-6);
}

TEST(PlanarRegionGeometry, RotateAndMove)
{
    PlanarRegion region;
    region.beginDrag(pixel(0.2, 0), 3, kImage);
    // y grows downwards, so a pointer up and to the right gives a negative angle.
    region.drag(pixel(0.2, -0.2), 0, pixel(0.2, 0), PlanarRegion(), kImage);
    EXPECT_NEAR(region.angle, -M_PI / 4, 1e-6);
    // Shift holds the angle to multiples of 45 degrees, plus 0.0001. This pointer is about 19
    // degrees below the x axis, which counts as -341 and goes to -360, or -8 steps. The next one
    // is at about -243 degrees and goes to -225, or -5 steps.
    region.drag(pixel(0.2, 0.07), Qt::ShiftModifier, pixel(0.2, 0), PlanarRegion(), kImage);
    // Angles of the pointer run from 0 to -2 pi.
    EXPECT_FLOAT_EQ(region.angle, -8 * 0.785398185f + 0.0001f);
    region.drag(pixel(-0.1, 0.2), Qt::ShiftModifier, pixel(0.2, 0), PlanarRegion(), kImage);
    EXPECT_FLOAT_EQ(region.angle, -5 * 0.785398185f + 0.0001f);

    // Both the inside of the band and the centre handle move the region. With Shift, a pointer 11
    // degrees off the x axis moves it along x alone.
    for (int handle : {2, 5}) {
        PlanarRegion moved;
        moved.beginDrag(kMiddle, handle, kImage);
        moved.drag(pixel(0.1, 0.02), Qt::ShiftModifier, kMiddle, PlanarRegion(), kImage);
        EXPECT_NEAR(moved.center().x(), 0.1, 1e-9);
        EXPECT_EQ(moved.center().y(), 0.0);
    }
}

TEST(PlanarRegionGeometry, PathsAndShapes)
{
    PlanarRegion region;
    QPainterPath inner;
    QPainterPath outer;
    QPolygonF handles;
    QPointF centre;
    region.buildPaths(inner, outer, handles, centre, kImage, 1.0f);
    // The centre is the single handle of a band.
    EXPECT_EQ(handles, QPolygonF(QVector<QPointF>{centre}));
    EXPECT_NEAR(outer.boundingRect().height(), 2 * 0.2 * kD, 1e-2);
    EXPECT_NEAR(inner.boundingRect().width(), 100 * kD, 1);
    // The inner path is the centre line itself, 2 x 50 image units long and without height.
    EXPECT_EQ(inner.boundingRect().height(), 0.0);

    PlanarRegion half = halfPlanar();
    QPainterPath halfOuter;
    QPainterPath halfInner;
    half.buildPaths(halfInner, halfOuter, handles, centre, kImage, 1.0f);
    // A half band draws one edge, the one above the centre line, as a flat line.
    EXPECT_NEAR(halfOuter.boundingRect().top(), 1000 - 0.2 * kD, 1e-2);
    EXPECT_EQ(halfOuter.boundingRect().height(), 0.0);

    // The half band's bounds reach across the side it faces.
    const QRectF bounds = half.boundingRect(kImage);
    EXPECT_NEAR(bounds.top(), 1000 - 0.2 * kD, 1e-2);
    EXPECT_NEAR(bounds.bottom(), 1000 + 2 * kD * 1.1, 1);
    EXPECT_NEAR(region.boundingRect(kImage).bottom(), 1000 + 0.2 * kD, 1e-2);

    QPainterPath strips;
    region.addShape(true, kImage, strips, true, true);
    // With these flags the shape consists of strips along the edges and the centre line. A point
    // 40 pixels from either is inside, while one 300 pixels below the centre line falls between
    // the strips.
    EXPECT_TRUE(strips.contains(kMiddle + QPointF(0, 0.2 * kD + 40)));
    EXPECT_TRUE(strips.contains(kMiddle + QPointF(900, 40)));
    EXPECT_FALSE(strips.contains(kMiddle + QPointF(0, 300)));
    QPainterPath halfStrips;
    half.addShape(true, kImage, halfStrips, true, false);
    // Here the last flag is false, and a point well inside the half band belongs to the shape;
    // just 60 pixels across the centre line it no longer does.
    EXPECT_TRUE(halfStrips.contains(kMiddle + QPointF(0, -300)));
    EXPECT_FALSE(halfStrips.contains(kMiddle + QPointF(0, 60)));
}

} // namespace
