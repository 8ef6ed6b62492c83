#include "TransformGeometry.h"

#include "TransformParameters.h"
#include "TransformZone.h"
#include "Transformer.h"

#include <QtMath>

#include <gtest/gtest.h>

namespace {

// A 600 x 500 displayed image with a crop frame at (100, 100, 400, 300).
ZoneContext cropContext()
{
    ZoneContext c;
    c.imageRect = QRectF(0, 0, 600, 500);
    c.cropFrame = QRectF(100, 100, 400, 300);
    return c;
}

QPointF atAngle(double degrees, double radius = 280)
{
    const double a = qDegreesToRadians(degrees);
    return QPointF(300 + radius * std::cos(a), 250 - radius * std::sin(a));
}

} // namespace

TEST(TransformGeometry, ZonesOfTheCropFrame)
{
    const struct {
        QPointF point;
        int zone;
    } cases[] = {
        {{300, 250}, ZoneInside},       {{105, 105}, ZoneTopLeft},     {{300, 95}, ZoneTop},
        {{500, 100}, ZoneTopRight},     {{505, 250}, ZoneRight},       {{500, 400}, ZoneBottomRight},
        {{300, 405}, ZoneBottom},       {{100, 400}, ZoneBottomLeft},  {{95, 250}, ZoneLeft},
        {{590, 250}, ZoneRotateEast},   {{300, 20}, ZoneRotateNorth},  {{20, 250}, ZoneRotateWest},
        {{300, 490}, ZoneRotateSouth},  {{20, 20}, ZoneRotateNorthWest}, {{590, 490}, ZoneRotateSouthEast},
        {atAngle(22.49), ZoneRotateEast}, {atAngle(22.51), ZoneRotateNorthEast},
        {atAngle(337.49), ZoneRotateSouthEast}, {atAngle(337.51), ZoneRotateEast},
        {atAngle(200), ZoneRotateWest}, {atAngle(250), ZoneRotateSouth},
    };
    const ZoneContext c = cropContext();
    for (const auto& t : cases)
        EXPECT_EQ(TransformGeometry::zoneAt(c, t.point), t.zone) << t.point.x() << "," << t.point.y();
}

TEST(TransformGeometry, ZoneRulesTakeTheirOrder)
{
    ZoneContext c = cropContext();
    // A small crop: the inside test comes before the corner squares.
    c.cropFrame = QRectF(100, 100, 30, 30);
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(115, 115)), ZoneInside);
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(105, 105)), ZoneTopLeft);
    // Without crop the handle band turns into rotation zones.
    c.cropEnabled = false;
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(105, 105)), ZoneRotateNorthWest);
    c.drawCropArmed = true;
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(115, 115)), ZoneDrawCrop);
    c.levelArmed = true;
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(115, 115)), ZoneLevel);
    c.panning = true;
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(115, 115)), ZonePan);
}

TEST(TransformGeometry, ZonesOfThePerspectiveQuad)
{
    ZoneContext c = cropContext();
    c.quadEditing = true;
    // The default quad (-0.5..0.5) on the 600 x 500 image.
    c.quad = QPolygonF({{150, 125}, {450, 125}, {450, 375}, {150, 375}, {150, 125}});
    const struct {
        QPointF point;
        int zone;
    } cases[] = {
        {{150, 125}, ZoneTopLeft}, {{450, 125}, ZoneTopRight}, {{450, 375}, ZoneBottomRight},
        {{150, 375}, ZoneBottomLeft}, {{300, 130}, ZoneTop},   {{445, 250}, ZoneRight},
        {{300, 370}, ZoneBottom},  {{155, 250}, ZoneLeft},     {{300, 250}, ZoneInside},
        {{20, 20}, ZoneNone},
    };
    for (const auto& t : cases)
        EXPECT_EQ(TransformGeometry::zoneAt(c, t.point), t.zone) << t.point.x() << "," << t.point.y();
    // An open or short quad has no zones at all.
    c.quad.removeLast();
    EXPECT_EQ(TransformGeometry::zoneAt(c, QPointF(300, 250)), ZoneNone);
}

TEST(TransformGeometry, RotationHoldsAtFortyFiveForFiveDegrees)
{
    // (rotation before the move, pointer rotation, rotation set)
    const struct {
        double before, r, expected;
    } upward[] = {{44, 46, 45}, {45, 49, 45}, {45, 50, 45}, {45, 50.5, 50.5}},
      downward[] = {{47, 44, 45}, {45, 41, 45}, {45, 40, 45}, {45, 39.9, 39.9}},
      backOut[] = {{44, 46, 45}, {45, 44.5, 44.5}},
      negative[] = {{-44, -46, -45}, {-45, -49, -45}, {-45, -51, -51}};
    for (const auto* run : {&upward, &downward}) {
        RotationHold hold;
        for (const auto& step : *run)
            EXPECT_DOUBLE_EQ(hold.follow(step.r, step.before), step.expected) << step.r;
    }
    RotationHold hold;
    for (const auto& step : backOut)
        EXPECT_DOUBLE_EQ(hold.follow(step.r, step.before), step.expected) << step.r;
    hold.clear();
    for (const auto& step : negative)
        EXPECT_DOUBLE_EQ(hold.follow(step.r, step.before), step.expected) << step.r;
}

TEST(TransformGeometry, LevelLineCorrections)
{
    const double cases[][2] = {{100, 10}, {170, -10}, {30, 30}, {200, 20}, {300, 30}, {350, -10}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TransformGeometry::levelCorrection(c[0]), c[1]) << c[0];
}

TEST(TransformGeometry, RatioSizesKeepTheAreaIn64Bits)
{
    const struct {
        QSize current, ratio, bound, expected;
    } cases[] = {
        {{1000, 1000}, {3, 2}, {3000, 2000}, {1225, 817}},
        // A portrait ratio on a landscape crop keeps the landscape form.
        {{1500, 1000}, {2, 3}, {3000, 2000}, {1500, 1000}},
        // 3000 x 2000 x 1920 does not fit 32 bits; the fit to the image follows.
        {{3000, 2000}, {1920, 1080}, {3000, 2000}, {3000, 1687}},
        {{800, 600}, {0, 1}, {3000, 2000}, {800, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformGeometry::sizeForRatio(c.current, c.ratio, c.bound), c.expected) << c.ratio.width();
}

TEST(TransformGeometry, ClampsToPolygons)
{
    const QPolygonF square({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const struct {
        QPointF in, out;
    } cases[] = {{{5, 5}, {5, 5}}, {{15, 5}, {10, 5}}, {{15, 15}, {10, 10}}, {{-3, 4}, {0, 4}}, {{4, -2}, {4, 0}}};
    for (const auto& c : cases) {
        QPointF p = c.in;
        TransformGeometry::clampToPolygon(square, p);
        EXPECT_EQ(p, c.out) << c.in.x() << "," << c.in.y();
    }

    // A quad corner stays on the image's side of the line through its
    // neighbours: (400, 400) lands on the segment from Q1 (450, 125) to
    // Q3 (150, 375) at t = 83750 / 152500.
    const QPolygonF quad({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}});
    const QRectF image(0, 0, 600, 500);
    QPointF p(400, 400);
    TransformGeometry::clampQuadCorner(quad, 0, image, p);
    const double t = 83750.0 / 152500.0;
    EXPECT_NEAR(p.x(), 450 - 300 * t, 1e-9);
    EXPECT_NEAR(p.y(), 125 + 250 * t, 1e-9);
    p = QPointF(100, 100);
    TransformGeometry::clampQuadCorner(quad, 0, image, p);
    EXPECT_EQ(p, QPointF(100, 100));
    p = QPointF(400, 400);
    TransformGeometry::clampQuadCorner(quad.mid(0, 3), 0, image, p);
    EXPECT_EQ(p, QPointF(400, 400));
}

TEST(TransformGeometry, CropMovesStopAtTheTransformedImage)
{
    const QSize size(3000, 2000);
    Transformer transformer;
    TransformParameters crop;
    crop.setAdjustedSize(1, QSize(1000, 1000));
    TransformParameters display;

    // Valid centres of a 1000 x 1000 crop: x 500..2500, y 500..1500.
    QPointF offset(-2, 0);
    ASSERT_TRUE(TransformGeometry::constrainCropOffset(display, crop, transformer, 1, size, offset));
    EXPECT_NEAR(offset.x(), -1000.0 / 1500, 1e-9);
    EXPECT_NEAR(offset.y(), 0, 1e-9);
    offset = QPointF(0.1, 0.1);
    ASSERT_TRUE(TransformGeometry::constrainCropOffset(display, crop, transformer, 1, size, offset));
    EXPECT_EQ(offset, QPointF(0.1, 0.1));

    // Turned by 30 degrees: the constrained crop lies inside the outline.
    display.setRotation(1, 30);
    const QPolygonF outline = transformer.transformedOutline(display, 1, size);
    for (const QPointF& wanted : {QPointF(-2, 0), QPointF(1.5, -1.5), QPointF(0.4, 2)}) {
        offset = wanted;
        ASSERT_TRUE(TransformGeometry::constrainCropOffset(display, crop, transformer, 1, size, offset));
        TransformParameters moved;
        moved.copyFrom(crop);
        moved.setOffset(1, offset);
        const QRectF r = TransformGeometry::cropRectOn(moved, 1, size, QRectF(0, 0, 3000, 2000));
        EXPECT_TRUE(TransformParameters::polygonContainsRect(outline, r.adjusted(0.01, 0.01, -0.01, -0.01)))
            << wanted.x() << "," << wanted.y();
    }

    // A crop too big for any position in the turned image.
    crop.setAdjustedSize(1, QSize(2900, 1900));
    offset = QPointF(0.2, 0);
    EXPECT_FALSE(TransformGeometry::constrainCropOffset(display, crop, transformer, 1, size, offset));
    EXPECT_EQ(offset, QPointF(0.2, 0));
}

TEST(TransformGeometry, DrawnCropsFollowTheNearestDiagonalOfTheRatio)
{
    const QRectF shown(0, 0, 600, 400);
    const QSize image(3000, 2000);
    const double l = std::hypot(100.0, 60.0);
    const struct
    {
        QPointF press, current;
        QSize aspect;
        QRectF expected;
    } cases[] = {
        // No ratio: the spanned rectangle, its size held to the image's.
        {{10, 10}, {50, 30}, {-1, -1}, {10, 10, 40, 20}},
        {{650, 450}, {0, 0}, {-1, -1}, {0, 0, 600, 400}},
        // 3:2, dragged down and right at 31 degrees: the 33.7 degree diagonal.
        {{0, 0}, {100, 60}, {3, 2}, {0, 0, l * 3 / std::sqrt(13.0), l * 2 / std::sqrt(13.0)}},
        // The same drag with a portrait 2:3 still finds the landscape diagonal.
        {{0, 0}, {100, 60}, {2, 3}, {0, 0, l * 3 / std::sqrt(13.0), l * 2 / std::sqrt(13.0)}},
        // Sides of 0: the image's own 3:2.
        {{0, 0}, {100, 60}, {0, 0}, {0, 0, l * 3 / std::sqrt(13.0), l * 2 / std::sqrt(13.0)}},
        // Exactly between two diagonals of 1:1 the earlier one (up and right) wins.
        {{0, 100}, {100, 100}, {1, 1}, {0, 100 - 100 / std::sqrt(2.0), 100 / std::sqrt(2.0), 100 / std::sqrt(2.0)}},
        // Too big: fitted to the image's size, the press corner kept.
        {{100, 100}, {900, 900}, {1, 1}, {100, 100, 400, 400}},
        {{900, 900}, {100, 100}, {1, 1}, {500, 500, 400, 400}},
        {{900, 100}, {100, 900}, {1, 1}, {500, 100, 400, 400}},
        {{100, 900}, {900, 100}, {1, 1}, {100, 500, 400, 400}},
    };
    for (const auto& c : cases) {
        const QRectF r = TransformGeometry::drawnCropRect(c.press, c.current, c.aspect, image, shown);
        const std::string what = QStringLiteral("%1,%2 -> %3,%4 at %5:%6")
                                     .arg(c.press.x()).arg(c.press.y()).arg(c.current.x()).arg(c.current.y())
                                     .arg(c.aspect.width()).arg(c.aspect.height()).toStdString();
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-6) << what;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-6) << what;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-6) << what;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-6) << what;
    }
}
