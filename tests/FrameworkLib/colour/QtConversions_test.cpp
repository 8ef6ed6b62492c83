// Conversions between the imaging and Qt types and the text forms.
#include "QtConversions.h"

#include <gtest/gtest.h>

namespace
{

TEST(QtConversions, RectanglesRoundTrip)
{
    // QRect(QPoint, QPoint) takes the last pixel inside, so x from 10 to 29 is 20 wide, while
    // IntRect's right and bottom lie one past it: 29 becomes 30 and 39 becomes 40.
    QRect const q(QPoint(10, 20), QPoint(29, 39));
    EXPECT_EQ(toIntRect(q), IntRect(10, 20, 30, 40));
    EXPECT_EQ(toQRect(IntRect(10, 20, 30, 40)), q);
    // The last rectangle is a single pixel, whose two QRect corners coincide at (2,2).
    for (IntRect const& r : {IntRect(0, 0, 640, 480), IntRect(-5, 3, 7, 4), IntRect(2, 2, 3, 3)})
    {
        EXPECT_EQ(toIntRect(toQRect(r)), r);
        EXPECT_EQ(toQRect(r).width(), r.Width());
    }
}

TEST(QtConversions, PointsAndColours)
{
    EXPECT_EQ(toQPoint(Vector2<int>(3, -4)), QPoint(3, -4));
    Vector2<int> const v = toVector2(QPoint(7, 8));
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.y, 8);
    EXPECT_EQ(toQPointF(Vector2<float>(0.5f, 2.0f)), QPointF(0.5, 2.0));
    EXPECT_EQ(toQPointF(Vector2<double>(0.25, -1.0)), QPointF(0.25, -1.0));

    BFColor c;
    c.setRGB(255, 128, 0);
    QColor const q = toQColor(c);
    QRgba64 const wide = q.rgba64();
    EXPECT_EQ(wide.red(), 65535);
    // Eight bits widen to sixteen by a factor of 257: 128 * 257 = 32896, and 255 * 257 = 65535.
    EXPECT_EQ(wide.green(), 32896);
    EXPECT_EQ(wide.blue(), 0);
    EXPECT_EQ(wide.alpha(), 65535);
    unsigned char r = 0, g = 0, b = 0;
    toBFColor(QColor(12, 34, 56)).getRGB(r, g, b);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(g, 34);
    EXPECT_EQ(b, 56);
}

TEST(QtConversions, TextForms)
{
    EXPECT_EQ(pointToText(QPoint(3, -4)), QStringLiteral("(3,-4)"));
    EXPECT_EQ(pointToText(Vector2<int>(1, 2)), QStringLiteral("(1,2)"));
    EXPECT_EQ(pointToText(QPointF(0.5, 1234567.0)), QStringLiteral("(0.5,1.23457e+06)"));
    EXPECT_EQ(rectToText(IntRect(0, 0, 640, 480)), QStringLiteral("{0,0,640,480}"));
    // A QRect prints its corners as stored, with no step to the exclusive edge.
    EXPECT_EQ(rectToText(QRect(QPoint(1, 2), QPoint(3, 4))), QStringLiteral("{1,2,3,4}"));
    // This constructor takes a size, so the printed right edge is 1.5 + 10 = 11.5.
    EXPECT_EQ(rectToText(QRectF(1.5, 2, 10, 20)), QStringLiteral("{1.5,2,11.5,22}"));

    struct Case
    {
        char const* text;
        QPointF point;
    };
    // Missing brackets, a non-number, a third value and empty text all give (0,0), so the result
    // alone cannot tell failure from a real origin.
    Case const cases[] = {{"(3,4)", {3, 4}}, {"(1.5,-2)", {1.5, -2}}, {"3,4", {0, 0}},
                          {"(a,4)", {0, 0}}, {"(1,2,3)", {0, 0}},     {"", {0, 0}}};
    for (Case const& c : cases)
        EXPECT_EQ(pointFromText(QString::fromLatin1(c.text)), c.point) << c.text;
}

}  // namespace
