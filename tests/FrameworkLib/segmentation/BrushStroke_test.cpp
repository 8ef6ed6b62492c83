/*
 * Pins down the text form of a brush stroke, its reading, bounds and byte form, and the text form
 * of a single point. strokeWith() builds the strokes, and the expected strings are spelled out
 * digit by digit, so a change in number formatting fails here even if reading still works. The
 * table of JSON cases feeds damaged or out-of-range text to one stroke with known values, which
 * shows for each case what is taken over and what stays.
 */
#include "BrushStroke.h"
#include "QtConversions.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {
BrushStroke strokeWith(const QVector<QPointF> &points, double width = 300, int feathering = 50,
                       int pressure = 10)
{
    // The default arguments equal what a plainly constructed stroke prints in TextForm: 300, 50
    // and 10. A test then names just the value it varies.
    BrushStroke stroke{QPolygonF(points)};
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    stroke.setPressure(pressure);
    return stroke;
}

TEST(BrushStroke, TextForm)
{
    // The default pressure of 10 prints as 0.099999994, not 0.100000000: the text carries
    // single-precision digits, and the comparison is exact.
    EXPECT_EQ(BrushStroke(QPolygonF(QVector<QPointF>{{0.5, 0.25}, {1, 0}})).toString(),
              QStringLiteral("[[[0,300.000000000,0.500000000,0.099999994]],[\"0.5,0.25,1,0\"]]"));
    BrushStroke stroke = strokeWith({{0.144309, 0.48916}, {0.152245, 0.48916}}, 0.064320669, 93, 77);
    EXPECT_EQ(stroke.toString(), QStringLiteral("[[[0,0.064320669,0.930000007,0.769999981]],"
                                                "[\"0.144309,0.48916,0.152245,0.48916\"]]"));
    stroke.setPodIndex(3);
    stroke.setErasing(true);
    // Erasing turns the leading 0 into 1, and the pod index is appended as a fifth head number;
    // the strokes above, with no index set, have four.
    EXPECT_EQ(stroke.toString(), QStringLiteral("[[[1,0.064320669,0.930000007,0.769999981,3]],"
                                                "[\"0.144309,0.48916,0.152245,0.48916\"]]"));
}

TEST(BrushStroke, ReadsWhatItWrites)
{
    BrushStroke written = strokeWith({{0.25, 0.75}, {0.5, 0.125}}, 0.0625, 93, 10);
    written.setPodIndex(7);
    BrushStroke fromText;
    fromText.fromJson(QJsonValue(written.toString()));
    EXPECT_EQ(fromText, written);
}

struct JsonCase
{
    const char *name;
    const char *text;
    int feathering;
    int pressure;
    int pointCount;
};

class BrushStrokeJson : public ::testing::TestWithParam<JsonCase>
{
};

TEST_P(BrushStrokeJson, Reads)
{
    // The stroke starts with feathering 50, pressure 10 and one point, so a refused text is
    // recognised by these values surviving. Heads of three or six numbers leave 50 and 10 although
    // they hold 0.3. An odd number of values still takes the head (30, 30) but ends with no
    // points.
    BrushStroke stroke(QPolygonF(QVector<QPointF>{{0.1, 0.1}}));
    stroke.fromJson(QJsonValue(QString::fromLatin1(GetParam().text)));
    EXPECT_EQ(stroke.feathering(), GetParam().feathering);
    EXPECT_EQ(stroke.pressure(), GetParam().pressure);
    EXPECT_EQ(stroke.points().size(), GetParam().pointCount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrushStrokeJson,
    ::testing::Values(
        JsonCase{"feather below one percent", "[[[0,0.1,0.004,0.5]],[\"0.2,0.3\"]]", 0, 50, 1},
        JsonCase{"feather above full", "[[[0,0.1,1.5,0.5]],[\"0.2,0.3\"]]", 100, 50, 1},
        JsonCase{"feather rounded", "[[[0,0.1,0.935,0.099999994]],[\"0.2,0.3\"]]", 94, 10, 1},
        JsonCase{"three head numbers", "[[[0,0.1,0.3]],[\"0.2,0.3\"]]", 50, 10, 1},
        JsonCase{"six head numbers", "[[[0,0.1,0.3,0.3,0,0]],[\"0.2,0.3\"]]", 50, 10, 1},
        JsonCase{"odd number of values", "[[[0,0.1,0.3,0.3]],[\"0.2,0.3,0.4\"]]", 30, 30, 0},
        JsonCase{"not an array", "{\"a\":1}", 50, 10, 1}),
    [](const ::testing::TestParamInfo<JsonCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the spaces
        // go.
        return QString::fromLatin1(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

TEST(BrushStroke, Bounds)
{
    // Diagonal 5000: radius 50, ring 0.25.
    const BrushStroke stroke = strokeWith({{0.25, 0.5}, {0.5, 0.25}}, 0.02, 0);
    // Width 0.02 of 5000 is 100 pixels, half of it 50. The first point is at x = 0.25 * 4000 =
    // 1000 and the second at y = 0.25 * 3000 = 750, which give the left and top edges.
    const QRectF box = stroke.boundingRect(IntRect(0, 0, 4000, 3000));
    EXPECT_NEAR(box.left(), 1000 - 50.25, 1e-4);
    EXPECT_NEAR(box.top(), 750 - 50.25, 1e-4);
    EXPECT_NEAR(box.right(), 2000 + 50.25, 1e-4);
    EXPECT_NEAR(box.bottom(), 1500 + 50.25, 1e-4);
    // Rounded outwards: 949.75 goes down to 949 and 2050.25 up to 2051.
    EXPECT_EQ(stroke.boundingIntRect(IntRect(0, 0, 4000, 3000)), IntRect(949, 699, 2051, 1551));
}

TEST(BrushStroke, WithoutPointsCoversNothing)
{
    const BrushStroke stroke;
    // An inverted box marks "nothing", so callers must test for it before using the edges.
    const QRectF box = stroke.boundingRect(IntRect(0, 0, 100, 100));
    EXPECT_LT(box.width(), 0);
    EXPECT_LT(box.height(), 0);
    EXPECT_TRUE(stroke.boundingIntRect(IntRect(0, 0, 100, 100)).IsEmpty());
}

TEST(BrushStroke, BytesFollowTheValues)
{
    const BrushStroke a = strokeWith({{0.25, 0.5}});
    EXPECT_EQ(a.toLocal8Bit(), strokeWith({{0.25, 0.5}}).toLocal8Bit());
    EXPECT_NE(a.toLocal8Bit(), strokeWith({{0.25, 0.5}}, 300, 51).toLocal8Bit());
    EXPECT_NE(a.toLocal8Bit(), strokeWith({{0.25, 0.75}}).toLocal8Bit());
}

TEST(PointText, Writes)
{
    EXPECT_EQ(pointToText(QPointF(0.5, 0.25)), QStringLiteral("(0.5,0.25)"));
    EXPECT_EQ(pointToText(QPointF(0.123456789, -2)), QStringLiteral("(0.123457,-2)"));
}

TEST(PointText, Reads)
{
    // Malformed text yields (0, 0), the same as a valid origin, so the result alone does not tell
    // a failure.
    const std::pair<const char *, QPointF> cases[] = {
        {"(0.5,0.25)", {0.5, 0.25}},
        {"(1e-3,-2)", {0.001, -2}},
        {"(0.5,0.25,1)", {0, 0}},
        {"0.5,0.25", {0, 0}},
        {"(a,0.25)", {0, 0}},
        {"", {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pointFromText(QString::fromLatin1(c.first)), c.second) << c.first;
}
} // namespace
