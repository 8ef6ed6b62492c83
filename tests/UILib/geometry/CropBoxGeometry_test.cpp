#include "CropBoxGeometry.h"

#include "CroppedAndRotatedEdges.h"
#include "IntRect.h"

#include <QVector>

#include <cmath>

#include <gtest/gtest.h>

namespace {

const QSizeF kImage(3000, 2000);

CropRotateValue value(double angle, double l, double t, double r, double b)
{
    CropRotateValue v;
    v.angle = angle, v.left = l, v.top = t, v.right = r, v.bottom = b, v.isSet = true;
    return v;
}

// The four corners of a value's box in image pixels.
QVector<QPointF> corners(const CropRotateValue& v)
{
    const double a = v.angle * M_PI / 180;
    const QPointF tl(v.left * 3000, v.top * 2000), br(v.right * 3000, v.bottom * 2000);
    const QPointF d = br - tl;
    const double w = d.x() * std::cos(a) - d.y() * std::sin(a);
    const QPointF across(w * std::cos(a), -w * std::sin(a));
    return {tl, tl + across, br, br - across};
}

} // namespace

TEST(CropBoxGeometry, CropForRotation)
{
    const IntRect image(0, 0, 3000, 2000);
    // A diagonal reaching the short side (1200 x 1600: 2000) does not fit turned.
    EXPECT_FALSE(CropRotateValue::cropForRotation(image, IntRect(0, 0, 1200, 1600), 10).isSet);
    EXPECT_FALSE(CropRotateValue::cropForRotation(image, IntRect(0, 0, 1200, 1599), 10).isSet);
    const CropRotateValue unset = CropRotateValue::cropForRotation(image, IntRect(0, 0, 1200, 1600), 10);
    EXPECT_EQ(unset.toString(), CropRotateValue().toString());

    // 1000 x 1000 at 30 degrees about (1500, 1000): the top-left corner is
    // the centre less (500 cos 30 + 500 sin 30, 500 cos 30 - 500 sin 30).
    const CropRotateValue v = CropRotateValue::cropForRotation(image, IntRect(10, 10, 1010, 1010), 30);
    ASSERT_TRUE(v.isSet);
    const double c = 500 * std::cos(M_PI / 6), s = 500 * std::sin(M_PI / 6);
    EXPECT_DOUBLE_EQ(v.angle, 30);
    EXPECT_NEAR(v.left, (1500 - c - s) / 3000, 1e-12);
    EXPECT_NEAR(v.top, (1000 - c + s) / 2000, 1e-12);
    EXPECT_NEAR(v.right, (1500 + c + s) / 3000, 1e-12);
    EXPECT_NEAR(v.bottom, (1000 + c - s) / 2000, 1e-12);
    EXPECT_DOUBLE_EQ(CropRotateValue::cropForRotation(image, IntRect(0, 0, 1000, 1000), 70).angle, 45);
    EXPECT_FALSE(CropRotateValue::cropForRotation(IntRect(), IntRect(0, 0, 10, 10), 0).isSet);
}

TEST(CropBoxGeometry, TurnsClampAndRefuseJumps)
{
    const struct {
        double from, to;
        bool dragging;
        double angle;
    } cases[] = {
        {0, 50, false, 45},
        {0, -60, false, -45},
        // A jump of 89 degrees outside a drag is no turn.
        {-44, 45, false, -44},
        {-44, 45, true, 45},
        {10, 12, false, 12},
    };
    for (const auto& c : cases) {
        CropRotateValue v = CropRotateValue::fromBox(1500, 1000, 800, 600, c.from, 3000, 2000);
        CropBoxGeometry::turn(v, c.to, c.dragging, nullptr, kImage);
        EXPECT_DOUBLE_EQ(v.angle, c.angle) << c.from << " to " << c.to;
    }
    CropRotateValue v = value(0, 0, 0, 1, 1);
    EXPECT_FALSE(CropBoxGeometry::turn(v, 0, false, nullptr, kImage));

    // An image of no known size turns nothing: the crop keeps its numbers.
    const CropRotateValue cropped = value(5, 0.2, 0.2, 0.8, 0.8);
    for (const QSizeF& none : {QSizeF(), QSizeF(0, 2000), QSizeF(3000, 0)}) {
        v = cropped;
        const CropFrame saved = CropBoxGeometry::dragFrameOf(cropped, none);
        EXPECT_FALSE(CropBoxGeometry::turn(v, 10, false, nullptr, none));
        EXPECT_FALSE(CropBoxGeometry::turn(v, 10, true, &saved, none));
        EXPECT_EQ(v.toString(), cropped.toString());
    }
}

TEST(CropBoxGeometry, TheWholeImageTurnedShrinksAboutItsCentre)
{
    CropRotateValue v = value(0, 0, 0, 1, 1);
    ASSERT_TRUE(CropBoxGeometry::turn(v, 45, false, nullptr, kImage));
    EXPECT_NEAR((v.left + v.right) / 2 * 3000, 1500, 1e-6);
    EXPECT_NEAR((v.top + v.bottom) / 2 * 2000, 1000, 1e-6);
    bool touches = false;
    for (const QPointF& p : corners(v)) {
        EXPECT_GE(p.x(), -1e-6);
        EXPECT_LE(p.x(), 3000 + 1e-6);
        EXPECT_GE(p.y(), -1e-6);
        EXPECT_LE(p.y(), 2000 + 1e-6);
        touches = touches || std::fabs(p.x()) < 1e-6 || std::fabs(p.y()) < 1e-6;
    }
    EXPECT_TRUE(touches);
}

TEST(CropBoxGeometry, ASliderDragTurnsBackToItsStartingBox)
{
    const CropRotateValue start = value(0, 0, 0, 1, 1);
    const CropFrame saved = CropBoxGeometry::frameOf(start, kImage);
    CropRotateValue v = start;
    CropBoxGeometry::turn(v, 10, true, &saved, kImage);
    CropBoxGeometry::turn(v, 0, true, &saved, kImage);
    EXPECT_NEAR(v.left, 0, 1e-9);
    EXPECT_NEAR(v.top, 0, 1e-9);
    EXPECT_NEAR(v.right, 1, 1e-9);
    EXPECT_NEAR(v.bottom, 1, 1e-9);

    // Two separate turns read the shrunk box back: it stays smaller.
    v = start;
    CropBoxGeometry::turn(v, 10, false, nullptr, kImage);
    CropBoxGeometry::turn(v, 0, false, nullptr, kImage);
    EXPECT_LT(v.right - v.left, 0.99);
}

// The frame a drag keeps holds the box's exact corners: turning back to
// the start angle, even after the box shrank on the way or turned to the
// limit, gives the value back to the last digit.
TEST(CropBoxGeometry, ADragTurnedBackGivesTheValueBackExactly)
{
    const struct {
        CropRotateValue start;
        QVector<double> turns;
    } cases[] = {
        {value(0, 0.0123457, 0.0187654, 0.976543, 0.981235), {10, 0}},
        {value(3.5, 0.123457, 0.0987654, 0.876543, 0.901235), {-20, 45, 60, 3.5}},
    };
    for (const auto& c : cases) {
        const CropFrame saved = CropBoxGeometry::dragFrameOf(c.start, kImage);
        // Its width and height are those of the box, not of corners cut to whole pixels.
        const CropFrame cut = CropBoxGeometry::frameOf(c.start, kImage);
        EXPECT_NE(saved.width, cut.width);
        CropRotateValue v = c.start;
        for (double a : c.turns)
            CropBoxGeometry::turn(v, a, true, &saved, kImage);
        EXPECT_EQ(v.toString(), c.start.toString());
        EXPECT_EQ(v.left, c.start.left);
        EXPECT_EQ(v.top, c.start.top);
        EXPECT_EQ(v.right, c.start.right);
        EXPECT_EQ(v.bottom, c.start.bottom);
        EXPECT_EQ(v.angle, c.start.angle);
    }
}

TEST(CropBoxGeometry, CentringMovesTheBoxAndKeepsItInTheImage)
{
    // Angle, left, top, right, bottom as the stored text has them.
    const auto value = [](const char* text) { return CropRotateValue(QLatin1String(text), false); };
    const QSize pixels(3000, 2000);
    const struct
    {
        CropRotateValue start;
        QPointF centre;
        QSize pixels;
        CropRotateValue expected;
    } cases[] = {
        {value("{0,0.1,0.1,0.5,0.5}"), {0.5, 0.5}, pixels, value("{0,0.3,0.3,0.7,0.7}")},
        // Past the right edge: back in.
        {value("{0,0.1,0.1,0.5,0.5}"), {0.9, 0.5}, pixels, value("{0,0.6,0.3,1,0.7}")},
        // Past the top and left edges: back in.
        {value("{0,0.1,0.1,0.5,0.5}"), {0.1, 0.05}, pixels, value("{0,0,0,0.4,0.4}")},
        // No pixel size: left as it was.
        {value("{0,0.1,0.1,0.5,0.5}"), {0.9, 0.5}, QSize(), value("{0,0.1,0.1,0.5,0.5}")},
    };
    for (const auto& c : cases) {
        const CropRotateValue v = CropBoxGeometry::centredOn(c.start, c.centre, c.pixels);
        EXPECT_NEAR(v.left, c.expected.left, 1e-4) << c.centre.x();
        EXPECT_NEAR(v.top, c.expected.top, 1e-4) << c.centre.x();
        EXPECT_NEAR(v.right, c.expected.right, 1e-4) << c.centre.x();
        EXPECT_NEAR(v.bottom, c.expected.bottom, 1e-4) << c.centre.x();
    }
    // A turned box sticking out at the right comes back with its corner on the edge.
    const CropRotateValue turned = CropBoxGeometry::centredOn(value("{10,0.3,0.3,0.7,0.7}"), {0.95, 0.5}, pixels);
    EXPECT_DOUBLE_EQ(turned.angle, 10);
    const CroppedAndRotatedEdges e = turned.parameters().getCroppedAndRotatedEdges(IntRect(0, 0, 3000, 2000));
    double right = 0;
    for (const Vector2<float>& p : {e.top.line.PointAlongLine(e.top.tMin), e.top.line.PointAlongLine(e.top.tMax),
                                    e.bottom.line.PointAlongLine(e.bottom.tMin),
                                    e.bottom.line.PointAlongLine(e.bottom.tMax)})
        right = std::max(right, double(p.x));
    EXPECT_NEAR(right, 3000, 0.5);
}

TEST(CropBoxGeometry, ALevelLineIsMadeHorizontalOrVerticalWhicheverIsNearer)
{
    const struct
    {
        double current;
        double line;
        double expected;
    } cases[] = {
        {0, 30, 30},    // a shallow line: levelled by its own angle
        {0, 80, -10},   // steep: taken as vertical
        {0, 170, -10},  // drawn right to left, just under the horizontal
        {0, 45, 45},    // 45 degrees still counts as horizontal
        {0, 135, -45},
        {0, 350, -10},  // drawn downwards to the right
        {5, 10, 15},    // adds to the present turn
        {-20, 10, -10},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CropBoxGeometry::levelAngle(c.current, c.line), c.expected)
            << c.current << " + " << c.line;
}
