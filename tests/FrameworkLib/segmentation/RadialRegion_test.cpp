/*
 * Checks an elliptical region with a soft edge: its defaults, repair of bad values, transforms,
 * comparison, text form, and the editing of it in image pixels. Lengths are fractions of kD and
 * the centre is relative to the image middle. The feather spreads the edge to both sides of the
 * radius, so the inner edge lies at radius x (1 - feather) and the outer at radius x (1 +
 * feather), 0.12 and 0.28 by default. hitTest() yields the handle code that beginDrag() takes, and
 * drag() then works from the press point and a start region. The static show-original flag must be
 * cleared after use.
 */
#include "RadialRegion.h"

#include "PlanarRegion.h"

#include "RegionTestImage.h"

#include <gtest/gtest.h>

#include <QJsonValue>
#include <QTransform>

#include <cmath>
#include <limits>

namespace {

using namespace RegionTestImage;

TEST(RadialRegion, DefaultsResetAndClone)
{
    RadialRegion region;
    EXPECT_EQ(region.type(), 1);
    EXPECT_EQ(region.regionType(), 1);
    EXPECT_EQ(region.center(), QPointF(0, 0));
    EXPECT_EQ(region.radiusX, 0.2f);
    EXPECT_EQ(region.radiusY, 0.2f);
    EXPECT_EQ(region.angle, 0.0f);
    EXPECT_EQ(region.feather, 0.4f);
    EXPECT_EQ(region.opacity, 1.0f);
    // The area of the ellipse without its feather: pi x 0.2 x 0.2.
    EXPECT_NEAR(region.area(), 0.12566371f, 1e-8);

    region.setCenter(QPointF(0.3, 0.1));
    region.radiusX = 0.5f;
    region.hoverHandle = 4;
    region.opacity = 0.25f;
    region.regionNumber = 5;
    region.setErasing(true);
    region.setPodIndex(2);
    // reset() restores the shape and the hover handle but keeps opacity, region number, erasing
    // flag and pod index.
    region.reset();
    EXPECT_EQ(region.center(), QPointF(0, 0));
    EXPECT_EQ(region.radiusX, 0.2f);
    EXPECT_EQ(region.hoverHandle, 0);
    EXPECT_EQ(region.opacity, 0.25f);
    EXPECT_EQ(region.regionNumber, 5);
    EXPECT_TRUE(region.isErasing());
    EXPECT_EQ(region.podIndex(), 2);

    // The feather is scaled along with the radius: 0.4 x 0.5 = 0.2.
    region.scaleSize(0.5);
    EXPECT_EQ(region.radiusX, 0.1f);
    EXPECT_EQ(region.feather, 0.2f);
}

TEST(RadialRegion, Validate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RadialRegion region;
    region.hoverHandle = 12;
    region.dragHandle = -3;
    // One bad coordinate is enough to send the whole centre back to (0, 0); the valid 0.5 is not
    // kept.
    region.setCenter(QPointF(0.5, std::nan("")));
    region.radiusX = nan;
    region.radiusY = 0.0f;
    region.angle = std::numeric_limits<float>::infinity();
    region.feather = nan;
    region.opacity = nan;
    // Handles are clamped to 0..8. NaN goes back to the default, while a finite radius out of
    // range is clamped to its nearest limit, so a radius of 0 becomes 0.001 and not 0.2.
    region.validate();
    EXPECT_EQ(region.hoverHandle, 8);
    EXPECT_EQ(region.dragHandle, 0);
    EXPECT_EQ(region.center(), QPointF(0, 0));
    EXPECT_EQ(region.radiusX, 0.2f);
    EXPECT_EQ(region.radiusY, 0.001f);
    EXPECT_EQ(region.angle, 0.0f);
    EXPECT_EQ(region.feather, 0.4f);
    EXPECT_EQ(region.opacity, 1.0f);

    region.setCenter(QPointF(-1e30, 3));
    region.radiusY = 1e20f;
    region.validate();
    // Finite coordinates are limited one by one: x stops at -1000 and y keeps its 3.
    EXPECT_EQ(region.center(), QPointF(-1000, 3));
    EXPECT_EQ(region.radiusY, 1000.0f);
}

TEST(RadialRegion, TransformsAndQuarterTurns)
{
    RadialRegion region;
    region.setCenter(QPointF(0.25, -0.125));
    region.angle = 0.5f;
    // The matrix maps (x, y) to (-y, x), so the centre (0.25, -0.125) becomes (0.125, 0.25). The
    // factor 2 goes into the radius, 0.2 to 0.4, and leaves the centre alone. The angle isn't
    // wrapped: 0.5 minus 270 degrees points the same way as 0.5 plus 90.
    region.transform(QTransform().rotate(90), 2.0);
    // The unit line turns to (0, 1), whose screen angle is 270 degrees.
    EXPECT_NEAR(region.center().x(), 0.125, 1e-12);
    EXPECT_NEAR(region.center().y(), 0.25, 1e-12);
    EXPECT_EQ(region.radiusX, 0.4f);
    EXPECT_NEAR(region.angle, 0.5 + 270 * -0.017453292, 1e-6);

    // With both turns set, the counter-clockwise one wins. A flip negates one coordinate and the
    // angle, so two flips leave the angle as it was. Turning comes before flipping: clockwise
    // gives (0.125, 0.25), and flipX then makes it (-0.125, 0.25); the other order would end at
    // (0.125, -0.25).
    struct Case {
        bool clockwise, counterClockwise, flipX, flipY;
        QPointF centre;
        float angle;
    } cases[] = {
        {true, false, false, false, {0.125, 0.25}, 0.5f + 1.5707964f},
        {false, true, false, false, {-0.125, -0.25}, 0.5f - 1.5707964f},
        {true, true, false, false, {-0.125, -0.25}, 0.5f - 1.5707964f},
        {false, false, true, false, {-0.25, -0.125}, -0.5f},
        {false, false, false, true, {0.25, 0.125}, -0.5f},
        {false, false, true, true, {-0.25, 0.125}, 0.5f},
        {true, false, true, false, {-0.125, 0.25}, -(0.5f + 1.5707964f)},
    };
    for (const Case &c : cases) {
        RadialRegion turned;
        turned.setCenter(QPointF(0.25, -0.125));
        turned.angle = 0.5f;
        turned.rotateFlip(c.clockwise, c.counterClockwise, c.flipX, c.flipY);
        EXPECT_EQ(turned.center(), c.centre) << c.clockwise << c.counterClockwise << c.flipX << c.flipY;
        EXPECT_EQ(turned.angle, c.angle) << c.clockwise << c.counterClockwise << c.flipX << c.flipY;
    }
}

TEST(RadialRegion, Equality)
{
    RadialRegion a;
    a.setCenter(QPointF(0.1, 0.2));
    RadialRegion b(a);
    // The handles and the reserved values are left out of the comparison, so hovering or dragging
    // alone doesn't make a region differ.
    b.hoverHandle = 3;
    b.dragHandle = 2;
    b.reserved[1] = 7;
    EXPECT_EQ(a, b);
    // Centres are compared with a tolerance that absorbs rounding in the last digits.
    b.setCenter(QPointF(0.1 + 1e-14, 0.2));
    EXPECT_EQ(a, b);
    // Each function changes one field of a fresh copy, so a field missing from the comparison
    // shows up on its own. A NaN angle equals nothing, not even another NaN.
    for (auto change : std::initializer_list<void (*)(RadialRegion &)>{
             [](RadialRegion &r) { r.feather = 0.41f; }, [](RadialRegion &r) { r.opacity = 0.5f; },
             [](RadialRegion &r) { r.regionNumber = 1; }, [](RadialRegion &r) { r.setPodIndex(1); },
             [](RadialRegion &r) { r.setErasing(true); }, [](RadialRegion &r) { r.angle = std::nanf(""); }}) {
        RadialRegion changed(a);
        change(changed);
        EXPECT_NE(a, changed);
    }
}

TEST(RadialRegion, FieldText)
{
    RadialRegion region;
    region.setPodIndex(3);
    // The order is kind, erasing flag, centre x and y, the two radii, angle, feather. The quotes
    // belong to the text. The pod item is written only when the index isn't 0, as the text further
    // down shows.
    EXPECT_EQ(region.toString(), QStringLiteral("\"1 0 0 0 0.2 0.2 0 0.4 p3\""));
    EXPECT_EQ(region.toLocal8Bit(), QByteArray("\"1 0 0 0 0.2 0.2 0 0.4 p3\""));
    region.setPodIndex(0);
    region.setErasing(true);
    region.setCenter(QPointF(0.123456789, -0.000012));
    region.angle = 1234567.0f;
    // Numbers carry six significant digits, and very small or large ones use an exponent.
    EXPECT_EQ(region.toString(), QStringLiteral("\"1 1 0.123457 -1.2e-05 0.2 0.2 1.23457e+06 0.4\""));

    QStringList fields;
    // The six shape values go into the list as one entry, without kind, flag or pod index.
    region.appendFields(fields);
    EXPECT_EQ(fields, QStringList{"0.123457 -1.2e-05 0.2 0.2 1.23457e+06 0.4"});
}

TEST(RadialRegion, StrokeListString)
{
    // After the eight fixed items may come a pod item starting with p, then opacity and region
    // number. Without a pod item the opacity follows directly. A flag of 3 counts as erasing, a
    // bare p gives index 0, and items after the number are ignored. Two spaces in a row make an
    // empty item that reads as 0 and keeps the later ones in place. Infinite or NaN values end up
    // as the defaults.
    struct Case {
        const char *text;
        bool inverted;
        int podIndex;
        float opacity;
        int number;
        QPointF centre;
    } cases[] = {
        {"1 1 0 0 0.2 0.2 0 0.4 p2 0.5 7", true, 2, 0.5f, 7, {0, 0}},
        {"1 0 0.25 0.5 0.2 0.2 0 0.4 0.5 7", false, 0, 0.5f, 7, {0.25, 0.5}},
        {"1 3 0.125 0 0.2 0.2 0 0.4", true, 0, 1.0f, 0, {0.125, 0}},
        {"1 0  0 0.2 0.2 0 0.4", false, 0, 1.0f, 0, {0, 0}},
        {"1 0 0 0 0.2 0.2 0 0.4 p 0.75 2 9 9", false, 0, 0.75f, 2, {0, 0}},
        {"1 0 inf nan 0.2 0.2 0 0.4 inf", false, 0, 1.0f, 0, {0, 0}},
    };
    for (const Case &c : cases) {
        RadialRegion region;
        region.fromJsonValue(QJsonValue(QString(c.text)));
        EXPECT_EQ(region.isErasing(), c.inverted) << c.text;
        EXPECT_EQ(region.podIndex(), c.podIndex) << c.text;
        EXPECT_EQ(region.opacity, c.opacity) << c.text;
        EXPECT_EQ(region.regionNumber, c.number) << c.text;
        EXPECT_EQ(region.center(), c.centre) << c.text;
        // The radius follows the centre in the text, so this shows that no item was shifted.
        EXPECT_EQ(region.radiusX, 0.2f) << c.text;
    }

    // Values of another shape or kind, or too few items, leave the region as it was.
    RadialRegion region;
    // A centre other than the default, so that a region wrongly reset to defaults would be
    // noticed.
    region.setCenter(QPointF(0.5, 0.5));
    const RadialRegion before(region);
    // In turn: a number, a text with seven items instead of eight, a planar kind, and null.
    for (const QJsonValue &value : {QJsonValue(3), QJsonValue(QString("1 0 0 0 0.2 0.2 0")),
                                    QJsonValue(QString("2 0 0 0 0.2 0.2 0 0.4")), QJsonValue(QJsonValue::Null)}) {
        region.fromJsonValue(value);
        EXPECT_EQ(region, before);
    }
}

TEST(RadialRegion, TextRoundTripKeepsSixDigits)
{
    RadialRegion region;
    region.setCenter(QPointF(0.123456789, -0.3));
    region.radiusX = 0.35f;
    region.angle = -1.25f;
    region.setErasing(true);
    region.setPodIndex(12);
    QString text = region.toString();
    // Eight spaces separate nine items: the eight fixed ones and p12.
    EXPECT_EQ(text.count(' '), 8);
    // Takes off the surrounding quotes, which toString() writes but fromJsonValue() is not given.
    text = text.mid(1, text.size() - 2);
    RadialRegion back;
    back.fromJsonValue(QJsonValue(text));
    // Each coordinate is cut to six digits and read as a float, then widened to double. Comparing
    // with the double literal 0.123457 would ask for more precision than the text path keeps.
    EXPECT_EQ(back.center(), QPointF(double(0.123457f), double(-0.3f)));
    EXPECT_EQ(back.radiusX, 0.35f);
    EXPECT_EQ(back.angle, -1.25f);
    EXPECT_TRUE(back.isErasing());
    EXPECT_EQ(back.podIndex(), 12);
}

TEST(RadialRegionGeometry, HitTests)
{
    RadialRegion region;
    // 0.6 is 1 - feather: the four radius handles sit on the inner edge. The points at 1.4, or 1 +
    // feather, lie on the outer edge; dividing by the root of 2 puts them on the diagonals, far
    // from the handles.
    const double handle = 0.6 * 0.2 * kD;  // about 432.7 pixels right of the centre
    const double inner = 0.6 * 0.2 * kD / std::sqrt(2.0);
    const double outer = 1.4 * 0.2 * kD / std::sqrt(2.0);
    // Codes of an active region: 5 to 8 are the handles right, above, left and below, 3 the inner
    // edge, 4 the outer edge, 2 the inside and 0 no hit. An idle region gives 1 near its centre.
    // The reach shrinks as the scale grows: 15 pixels past a handle hits at scale 1 but not at
    // scale 2. Scale 0 behaves like 1, so 19 pixels from the centre still hit and 21 don't.
    struct Case {
        QPointF pos;
        bool active;
        float scale;
        int code;
    } cases[] = {
        {kMiddle + QPointF(handle + 15, 0), true, 1, 5},
        {kMiddle + QPointF(0, -handle - 12), true, 1, 6},
        {kMiddle + QPointF(-handle, 5), true, 1, 7},
        {kMiddle + QPointF(0, handle), true, 1, 8},
        {kMiddle + QPointF(handle + 25, 0), true, 1, 2},
        {kMiddle + QPointF(handle + 15, 0), true, 2, 2},
        {kMiddle + QPointF(inner, inner), true, 1, 3},
        {kMiddle + QPointF(outer, -outer), true, 1, 4},
        {kMiddle, true, 1, 2},
        {QPointF(3000, 2000), true, 1, 0},
        {kMiddle + QPointF(15, 10), false, 1, 1},
        {kMiddle + QPointF(25, 0), false, 1, 0},
        {kMiddle + QPointF(15, 0), false, 2, 0},
        {kMiddle + QPointF(19, 0), false, 0, 1},
        {kMiddle + QPointF(21, 0), false, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(region.hitTest(c.pos, c.active, kImage, c.scale), c.code) << c.pos.x() << "," << c.pos.y();

    // While the flag is set, active and idle regions alike return 0. It is static, so leaving it
    // set would affect the tests that follow.
    SingleRegion::setShowOriginalActive(true);
    EXPECT_EQ(region.hitTest(kMiddle + QPointF(handle, 0), true, kImage, 1), 0);
    EXPECT_EQ(region.hitTest(kMiddle, false, kImage, 1), 0);
    SingleRegion::setShowOriginalActive(false);
}

TEST(RadialRegionGeometry, CompactRegionsPreferTheirEdges)
{
    RadialRegion tiny;
    // At this size the handles and both edges lie within a few pixels of each other, so the usual
    // reach of a handle would cover the outer edge as well.
    tiny.radiusX = tiny.radiusY = 0.005f;
    EXPECT_GE(tiny.compactness(kImage, 1), 0.99f);
    EXPECT_EQ(RadialRegion().compactness(kImage, 1), 0.0f);
    // The outer edge lies 25.2 pixels out, the +x handle 10.8 pixels out.
    EXPECT_EQ(tiny.hitTest(kMiddle + QPointF(0.005 * 1.4 * kD, 0), true, kImage, 1), 4);
    // 30 pixels out is about 19 from the handle and 5 from the outer edge, yet the handle wins:
    // the edge of a compact region is caught only very close by.
    EXPECT_EQ(tiny.hitTest(kMiddle + QPointF(30, 0), true, kImage, 1), 5);
}

TEST(RadialRegionGeometry, RotatedFrame)
{
    RadialRegion region;
    region.setCenter(QPointF(0.1, 0));
    region.radiusX = 0.3f;
    region.angle = float(M_PI / 2);
    // The x axis points down on screen: the +x handle lies below the centre.
    const QPointF centre = region.centerInImage(kImage);
    EXPECT_NEAR(centre.x(), 1500 + 0.1 * kD, 1e-3);
    EXPECT_EQ(region.hitTest(centre + QPointF(0, 0.6 * 0.3 * kD), true, kImage, 1), 5);
    // The inverse of centerInImage(): a point 0.25 x kD below the image middle becomes the centre
    // (0, 0.25).
    region.setCenterFromImagePoint(QPointF(1500, 1000 + kD * 0.25), kImage);
    EXPECT_NEAR(region.center().y(), 0.25, 1e-6);
    // Angles are taken from the pointer relative to the centre.
    EXPECT_NEAR(region.angleAt(pixel(0.3, 0.25), kImage), 0.0, 1e-6);
    // The centre is now (0, 0.25), so this pointer lies equally far right and up, at -45 degrees.
    // The one straight below gives -270 rather than +90, and the region's own angle of 90 degrees
    // doesn't enter.
    EXPECT_NEAR(region.angleAt(pixel(0.25, 0), kImage), -0.25 * M_PI, 1e-6);
    EXPECT_NEAR(region.angleAt(pixel(0, 0.75), kImage), -1.5 * M_PI, 1e-6);
}

TEST(RadialRegionGeometry, RadiusAndFeatherDrags)
{
    RadialRegion region;
    // Distance 0.12 on the diagonal: on the inner edge, and away from the handles.
    const QPointF press = pixel(0.12 / std::sqrt(2.0), 0.12 / std::sqrt(2.0));
    ASSERT_EQ(region.hitTest(press, true, kImage, 1), 3);
    ASSERT_TRUE(region.beginDrag(press, 3, kImage));
    const std::unique_ptr<SingleRegion> start = region.clone();

    // Beyond the outer edge the soft edge closes and the radius follows the pointer.
    region.drag(pixel(0.5, 0), 0, press, *start, kImage);
    // The inner edge was pulled to 0.5, past the outer one at 0.28. The feather stops at 0 instead
    // of going negative, and both radii take the pointer's distance.
    EXPECT_NEAR(region.feather, 0.0f, 1e-6);
    EXPECT_NEAR(region.radiusX, 0.5f, 1e-6);
    EXPECT_NEAR(region.radiusY, 0.5f, 1e-6);
    region.endDrag();
    EXPECT_EQ(region.dragHandle, 0);

    // The outer edge moved in to 0.2 with the inner edge kept at 0.12.
    RadialRegion edge;
    edge.beginDrag(pixel(0.28, 0), 4, kImage);
    edge.drag(pixel(0.2, 0), 0, pixel(0.28, 0), RadialRegion(), kImage);
    // With the edges at 0.12 and 0.2, the radius is their mean, 0.16, and the feather is half
    // their distance over it, 0.04 / 0.16 = 0.25.
    EXPECT_NEAR(edge.feather, 0.25f, 1e-6);
    EXPECT_NEAR(edge.radiusX, 0.16f, 1e-6);

    // A radius handle takes the pointer's distance over (1 - feather) and its direction.
    RadialRegion radius;
    radius.beginDrag(pixel(0.12, 0), 5, kImage);
    radius.drag(pixel(0, 0.3), 0, pixel(0.12, 0), RadialRegion(), kImage);
    // The handle sits on the inner edge, so the pointer's 0.3 stands for a radius of 0.3 / 0.6 =
    // 0.5. Straight below the centre is an angle of -270 degrees. The other radius stays.
    EXPECT_NEAR(radius.radiusX, 0.5f, 1e-6);
    EXPECT_NEAR(radius.angle, -1.5 * M_PI, 1e-6);
    EXPECT_EQ(radius.radiusY, 0.2f);
    radius.beginDrag(pixel(0, 0.12), 8, kImage);
    radius.drag(pixel(0.3, 0), 0, pixel(0, 0.12), RadialRegion(), kImage);
    EXPECT_NEAR(radius.radiusY, 0.5f, 1e-6);
    // This handle belongs to the y axis. For that axis to lie along the horizontal pointer line,
    // the x axis has to stand a quarter turn away from it.
    EXPECT_NEAR(radius.angle, 1.570796327, 1e-6);
}

TEST(RadialRegionGeometry, DragsFromTheCentreKeepTheStart)
{
    // A press on the centre has distance 0 and gives no ratio to scale by. Both edge handles must
    // then keep the start values, wherever the pointer goes, instead of producing NaN.
    for (int handle : {3, 4}) {
        RadialRegion region;
        region.beginDrag(kMiddle, handle, kImage);
        for (const QPointF &pos : {pixel(0.3, 0), kMiddle}) {
            region.drag(pos, 0, kMiddle, RadialRegion(), kImage);
            EXPECT_EQ(region.feather, 0.4f) << handle;
            EXPECT_EQ(region.radiusX, 0.2f) << handle;
        }
    }
}

TEST(RadialRegionGeometry, MovesHeldToAxesAndDiagonals)
{
    const QPointF press(1000, 1000);
    // Degrees run counter-clockwise on screen. With Shift the move goes to the nearest axis or
    // diagonal. Near an axis the coordinate along it is kept and the other dropped: 10 degrees
    // gives (98.48, 0). Near a diagonal both take the smaller of the two lengths: 30 degrees is
    // (86.6, -50) and becomes (50, -50).
    struct Case {
        double degrees;
        QPointF expected;  // in pixels of the move
    } cases[] = {
        {10, {98.4808, 0}},
        {90, {0, -100}},
        {200, {-93.9693, 0}},
        {30, {50, -50}},
        {240, {-50, 50}},
        {135, {-70.7107, -70.7107}},
        {300, {50, 50}},
    };
    for (const Case &c : cases) {
        const double a = c.degrees * M_PI / 180;
        // The sine is negated because image y grows downwards.
        const QPointF pos = press + 100 * QPointF(std::cos(a), -std::sin(a));
        RadialRegion region;
        region.beginDrag(press, 2, kImage);
        region.drag(pos, Qt::ShiftModifier, press, RadialRegion(), kImage);
        EXPECT_NEAR(region.center().x() * kD, c.expected.x(), 1e-3) << c.degrees;
        EXPECT_NEAR(region.center().y() * kD, c.expected.y(), 1e-3) << c.degrees;
        // Without Shift, the same drag follows the pointer exactly, and nothing remains of the
        // held move before it.
        region.drag(pos, 0, press, RadialRegion(), kImage);
        EXPECT_NEAR(region.center().x() * kD, pos.x() - press.x(), 1e-9) << c.degrees;
    }
}

TEST(RadialRegionGeometry, PathsAndShapes)
{
    RadialRegion region;
    region.setCenter(QPointF(0.1, 0));
    QPainterPath inner;
    QPainterPath outer;
    QPolygonF handles;
    QPointF centre;
    region.buildPaths(inner, outer, handles, centre, kImage, 1.0f);
    EXPECT_NEAR(centre.x(), 1500 + 0.1 * kD, 1e-3);
    // The handles come in the order of their hit codes, starting with right and above, and the
    // centre is last. The size is asserted because the checks below index up to 4.
    ASSERT_EQ(handles.size(), 5);
    EXPECT_NEAR(handles.at(0).x() - centre.x(), 0.12 * kD, 1e-2);
    EXPECT_NEAR(handles.at(1).y() - centre.y(), -0.12 * kD, 1e-2);
    EXPECT_EQ(handles.at(4), centre);
    EXPECT_NEAR(outer.boundingRect().width(), 2 * 0.28 * kD, 1e-2);
    EXPECT_NEAR(inner.boundingRect().width(), 2 * 0.12 * kD, 1e-2);

    const QRectF bounds = region.boundingRect(kImage);
    EXPECT_NEAR(bounds.width(), 2 * 0.28 * kD, 1e-2);
    EXPECT_NEAR(bounds.center().x(), centre.x(), 1e-3);

    QPainterPath idle;
    region.addShape(false, kImage, idle, true, true);
    // An idle region offers just a square of 100 pixels around its centre.
    EXPECT_EQ(idle.boundingRect(), QRectF(centre - QPointF(50, 50), QSizeF(100, 100)));
    QPainterPath handled;
    region.addShape(true, kImage, handled, true, true);
    // The active shape is made of bands along both edges and an area at the centre. Halfway
    // between the edges, at 0.2 x kD, the nearest edge is about 288 pixels away, so that point is
    // outside.
    EXPECT_TRUE(handled.contains(centre + QPointF(0.28 * kD + 40, 0)));
    EXPECT_TRUE(handled.contains(centre + QPointF(0.12 * kD - 40, 0)));
    EXPECT_TRUE(handled.contains(centre + QPointF(30, 0)));
    EXPECT_FALSE(handled.contains(centre + QPointF(0.2 * kD, 0)));

    // A feather above 1 leaves no inner edge.
    region.feather = 1.5f;
    QPainterPath none;
    region.buildPaths(none, outer, handles, centre, kImage, 1.0f);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
