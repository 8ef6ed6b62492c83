/*
 * Checks a healing stroke that carries the place its pixels are taken from. Stroke points and
 * source are normalised to the image, and the source is stored as the top-left corner of the moved
 * stroke box, not as an offset. Whatever changes the box or the image size therefore has to place
 * that corner again. The tests build a spot with a chosen source for its first point, apply one
 * change, and derive the source back from the pixel offset. Others cover equality, spots without a
 * source or usable size, and transport in a QVariant.
 */
#include "SpotFixInfo.h"
#include "SpotFixInfoList.h"

#include <QVariant>

#include <limits>

#include <gtest/gtest.h>

namespace {
// The sides differ, so mixing up width and height in a conversion gives a wrong number.
const QSize kSize(400, 200);

// Points are fractions of the image size, not pixels.
BrushStroke strokeAt(const QVector<QPointF> &points, double width = 0.02, int feathering = 0)
{
    BrushStroke stroke{QPolygonF(points)};
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    return stroke;
}

// source is the normalised place that the first stroke point is healed from; the corner that gets
// stored is derived from it.
SpotFixInfo spot(const QVector<QPointF> &points, const QPointF &source, const QSize &size = kSize)
{
    SpotFixInfo info;
    info.setStroke(strokeAt(points), source, size);
    return info;
}

// The normalised point that the first stroke point is healed from.
QPointF sourceOfFirstPoint(const SpotFixInfo &info, const QSize &size)
{
    // The offset comes in pixels and is divided by the image size before it is added. For a point
    // (0.25, 0.5) on 400 x 200, an offset of (200, -50) gives (0.75, 0.25). The size must be the
    // one the spot currently refers to, and the stroke needs at least one point for first().
    QPointF offset;
    EXPECT_TRUE(info.sourceOffsetInPixels(size, &offset));
    const QPointF first = info.stroke().points().first();
    return QPointF(first.x() + offset.x() / size.width(), first.y() + offset.y() / size.height());
}

// The values have been multiplied and divided by the image size, so small rounding differences are
// accepted.
void expectNear(const QPointF &actual, const QPointF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(SpotFixInfo, DefaultHasNoSource)
{
    SpotFixInfo info;
    EXPECT_FALSE(info.id().isNull());
    EXPECT_EQ(info.blend(), int(SpotFixInfo::Heal));
    EXPECT_TRUE(info.sources().isEmpty());
    // The odd start value shows whether a failed call leaves the output alone; a zero could not be
    // told from a written result.
    QPointF out(7, 7);
    EXPECT_FALSE(info.sourceOffsetInPixels(kSize, &out));
    EXPECT_EQ(out, QPointF(7, 7));

    const BrushStroke before = info.stroke();
    // With no source set, transform and flipRotate do nothing at all; the stroke itself stays
    // where it was.
    info.transform(QTransform::fromTranslate(0.1, 0.1), kSize, kSize, 2.0);
    info.flipRotate(true, false, true, false, kSize);
    EXPECT_EQ(info.stroke(), before);
    EXPECT_TRUE(info.sources().isEmpty());
    EXPECT_NE(SpotFixInfo().id(), info.id());
}

TEST(SpotFixInfo, SetStrokeWithoutPointsStoresOrigin)
{
    SpotFixInfo info;
    // Without points there is no box to move, so the origin is stored and the requested (0.5, 0.5)
    // is dropped.
    info.setStroke(BrushStroke(), QPointF(0.5, 0.5), kSize);
    EXPECT_EQ(info.sources(), (QList<QPointF>{QPointF(0, 0)}));
}

TEST(SpotFixInfo, SetStrokePlacesTheSourceOfTheFirstPoint)
{
    const SpotFixInfo info = spot({{0.25, 0.5}, {0.3, 0.5}}, QPointF(0.75, 0.25));
    ASSERT_EQ(info.sources().size(), 1);
    expectNear(sourceOfFirstPoint(info, kSize), QPointF(0.75, 0.25));
    // The stored corner is the stroke box moved by the same vector.
    const QRectF box = info.strokeBoundingRect(kSize);
    // The first point moves by 0.75 - 0.25 = 0.5 across and 0.25 - 0.5 = -0.25 down, and the
    // corner takes the same step. The box is in pixels, hence the divisions by 400 and 200.
    expectNear(info.sources().first(),
               QPointF(box.left() / 400 + 0.5, box.top() / 200 - 0.25));
    EXPECT_EQ(info.strokeBoundingRect(QRect(QPoint(0, 0), kSize)), box);
}

TEST(SpotFixInfo, Equality)
{
    const SpotFixInfo a = spot({{0.25, 0.5}}, QPointF(0.75, 0.25));
    SpotFixInfo sameValues = spot({{0.25, 0.5}}, QPointF(0.75, 0.25));
    EXPECT_NE(a.id(), sameValues.id());
    EXPECT_EQ(a, sameValues);
    // Neither the id nor the strings take part in the comparison.
    sameValues.setStrings({QStringLiteral("ignored")});
    EXPECT_EQ(a, sameValues);

    // A spot without sources equals one that has them, in both directions. Equality therefore does
    // not show that two spots heal from the same place.
    SpotFixInfo noSource = a;
    noSource.clearSources();
    EXPECT_EQ(noSource, a);
    EXPECT_EQ(a, noSource);

    SpotFixInfo otherBlend = a;
    otherBlend.setBlend(SpotFixInfo::Clone);
    SpotFixInfo otherSource = a;
    otherSource.setSources({QPointF(0.1, 0.1)});
    SpotFixInfo otherOpacity = a;
    otherOpacity.setOpacity(90);
    SpotFixInfo otherPoints = a;
    otherPoints.translate(QPointF(0.01, 0));
    SpotFixInfo morePoints = a;
    BrushStroke longer = a.stroke();
    longer.addPoint(QPointF(0.3, 0.5));
    morePoints.setBrushStroke(longer);
    // Each variant differs from a in one respect, so a comparison that skips a field fails for
    // that entry.
    for (const SpotFixInfo &other : {otherBlend, otherSource, otherOpacity, otherPoints, morePoints})
        EXPECT_NE(a, other);

    // NaN is unequal to everything, itself included, so a spot with such a width does not even
    // equal itself.
    SpotFixInfo nanWidth = a;
    BrushStroke nan = a.stroke();
    nan.setWidth(std::numeric_limits<double>::quiet_NaN());
    nanWidth.setBrushStroke(nan);
    EXPECT_NE(nanWidth, nanWidth);
}

TEST(SpotFixInfo, StrokePointInPixels)
{
    const SpotFixInfo info = spot({{0.25, 0.5}, {0.5, 1}}, QPointF(0.75, 0.25));
    QPointF out(7, 7);
    EXPECT_TRUE(info.strokePointInPixels(1, kSize, &out));
    // The point (0.5, 1) on 400 x 200 lies at pixel (200, 200). Positions -1 and 2 are outside the
    // two points and leave the output untouched.
    EXPECT_EQ(out, QPointF(200, 200));
    out = QPointF(7, 7);
    EXPECT_FALSE(info.strokePointInPixels(-1, kSize, &out));
    EXPECT_FALSE(info.strokePointInPixels(2, kSize, &out));
    EXPECT_EQ(out, QPointF(7, 7));
}

TEST(SpotFixInfo, WidthAndFeatherKeepTheSourceOffset)
{
    SpotFixInfo info = spot({{0.25, 0.5}, {0.3, 0.5}}, QPointF(0.75, 0.25));
    QPointF before;
    ASSERT_TRUE(info.sourceOffsetInPixels(kSize, &before));
    const QRectF boxBefore = info.strokeBoundingRect(kSize);

    // A wider brush pushes the left edge of the box outwards. The stored corner has to follow by
    // the same amount, or the source would slide relative to the stroke.
    info.setWidth(kSize, 0.08);
    // Comparing as float allows for a width kept in single precision.
    EXPECT_FLOAT_EQ(float(info.stroke().width()), 0.08f);
    EXPECT_LT(info.strokeBoundingRect(kSize).left(), boxBefore.left());
    QPointF after;
    ASSERT_TRUE(info.sourceOffsetInPixels(kSize, &after));
    expectNear(after, before);

    info.setFeather(100, kSize);
    EXPECT_EQ(info.stroke().feathering(), 100);
    ASSERT_TRUE(info.sourceOffsetInPixels(kSize, &after));
    expectNear(after, before);
}

TEST(SpotFixInfo, ReplaceStrokeKeepsThePixelOffsetInTheNewSize)
{
    SpotFixInfo info = spot({{0.25, 0.5}}, QPointF(0.75, 0.25));
    QPointF before;
    ASSERT_TRUE(info.sourceOffsetInPixels(kSize, &before));
    // The sizes are the old image and then the new one. The offset of (200, -50) pixels is kept as
    // it is, so on 800 x 400 it covers half as large a share of the image.
    info.replaceStroke(strokeAt({{0.1, 0.1}}), kSize, QSize(800, 400));
    QPointF after;
    ASSERT_TRUE(info.sourceOffsetInPixels(QSize(800, 400), &after));
    expectNear(after, before);
}

// Without pixels, or without points, there is no box to place a source by:
// the source is never computed from one.
TEST(SpotFixInfo, NoGeometryNeverCorruptsTheSource)
{
    SpotFixInfo info = spot({{0.25, 0.5}}, QPointF(0.75, 0.25));
    const QList<QPointF> sources = info.sources();
    info.setWidth(QSize(0, 0), 0.05);
    EXPECT_EQ(info.sources(), sources);
    // One side of 0 is enough to leave the source alone, as is the invalid size of a default QSize
    // further down.
    info.setStroke(strokeAt({{0.3, 0.5}}), QPointF(0.5, 0.5), QSize(0, 200));
    EXPECT_EQ(info.sources(), sources);
    info.flipRotate(true, false, false, false, QSize());
    EXPECT_EQ(info.sources(), sources);

    // An empty size still has an offset: every pixel position is 0 there.
    QPointF atZero(7, 7);
    EXPECT_TRUE(info.sourceOffsetInPixels(QSize(0, 0), &atZero));
    EXPECT_EQ(atZero, QPointF(0, 0));

    // An empty stroke resets the source to the origin, as setStroke does. There is still no offset
    // to report, because an offset needs a stroke point.
    info.replaceStroke(BrushStroke(), kSize, kSize);
    EXPECT_EQ(info.sources(), (QList<QPointF>{QPointF(0, 0)}));
    QPointF out(7, 7);
    EXPECT_FALSE(info.sourceOffsetInPixels(kSize, &out));
    EXPECT_EQ(out, QPointF(7, 7));
}

TEST(SpotFixInfo, TranslateLeavesTheSourceCorner)
{
    SpotFixInfo info = spot({{0.25, 0.5}}, QPointF(0.75, 0.25));
    const QList<QPointF> sources = info.sources();
    // Only the stroke moves, so the distance to the source changes: (200, -50) pixels becomes
    // (150, 0).
    info.translate(QPointF(0.125, -0.25));
    EXPECT_EQ(info.stroke().points().first(), QPointF(0.375, 0.25));
    EXPECT_EQ(info.sources(), sources);
}

TEST(SpotFixInfo, TransformMapsStrokeAndSource)
{
    SpotFixInfo info = spot({{0.25, 0.5}, {0.3, 0.5}}, QPointF(0.75, 0.25));
    const QTransform shift = QTransform::fromTranslate(0.125, 0.25);
    // The shift takes the point to (0.375, 0.75) and its source to (0.875, 0.5), while the factor
    // 2.0 doubles the width from 0.02 to 0.04. The source is then measured in the new 800 x 400
    // image.
    info.transform(shift, kSize, QSize(800, 400), 2.0);
    EXPECT_EQ(info.stroke().points().first(), QPointF(0.375, 0.75));
    EXPECT_FLOAT_EQ(float(info.stroke().width()), 0.04f);
    expectNear(sourceOfFirstPoint(info, QSize(800, 400)), QPointF(0.875, 0.5));
}

struct FlipCase
{
    const char *name;
    // These stand in the order of flipRotate's arguments.
    bool clockwise, counterClockwise, horizontal, vertical;
    QPointF firstPoint;  // where the first stroke point lands
    QPointF source;      // where its source lands
};

class SpotFixFlipRotate : public ::testing::TestWithParam<FlipCase>
{
};

// A stroke point at (0.25, 0.5) healed from (0, 0) on a 400 x 200 image.
TEST_P(SpotFixFlipRotate, MovesStrokeAndSourceTogether)
{
    const FlipCase &c = GetParam();
    SpotFixInfo info = spot({{0.25, 0.5}, {0.3, 0.5}}, QPointF(0, 0));
    info.flipRotate(c.clockwise, c.counterClockwise, c.horizontal, c.vertical, kSize);
    // A quarter turn makes the image 200 x 400. The pixel offset refers to that size, so dividing
    // by the old one would misplace the source.
    const QSize turned = (c.clockwise || c.counterClockwise) ? kSize.transposed() : kSize;
    expectNear(info.stroke().points().first(), c.firstPoint);
    expectNear(sourceOfFirstPoint(info, turned), c.source);
}

// Clockwise maps (x, y) to (1 - y, x), so (0.25, 0.5) lands at (0.5, 0.25) and the source (0, 0)
// at (1, 0); counter-clockwise maps to (y, 1 - x). When a turn and a mirror are combined the turn
// comes first, which takes the source from (1, 0) on to (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, SpotFixFlipRotate,
    ::testing::Values(
        FlipCase{"clockwise", true, false, false, false, {0.5, 0.25}, {1, 0}},
        FlipCase{"counter_clockwise", false, true, false, false, {0.5, 0.75}, {0, 1}},
        FlipCase{"horizontal", false, false, true, false, {0.75, 0.5}, {1, 0}},
        FlipCase{"vertical", false, false, false, true, {0.25, 0.5}, {0, 1}},
        // Turn and mirror together: the source is placed in the turned image.
        FlipCase{"clockwise_and_horizontal", true, false, true, false, {0.5, 0.25}, {0, 0}},
        FlipCase{"both_mirrors", false, false, true, true, {0.75, 0.5}, {1, 1}}),
    [](const ::testing::TestParamInfo<FlipCase> &info) { return std::string(info.param.name); });

TEST(SpotFixInfo, TravelsInAVariant)
{
    // Registration has to come first: the lookup by name depends on it. The registered name
    // differs from the class name, so code that uses the text must use "OneSpotFix".
    SpotFixInfoList::registerMetaTypes();
    EXPECT_EQ(QMetaType::type("OneSpotFix"), qMetaTypeId<SpotFixInfo>());
    EXPECT_STREQ(QVariant::fromValue(SpotFixInfo()).typeName(), "OneSpotFix");
    const SpotFixInfo info = spot({{0.25, 0.5}}, QPointF(0.75, 0.25));
    const QVariant value = QVariant::fromValue(info);
    EXPECT_EQ(value.value<SpotFixInfo>().id(), info.id());
    // The two spots have different ids, so this holds only if the variants compare their contents
    // through the type's own ==.
    EXPECT_EQ(value, QVariant::fromValue(spot({{0.25, 0.5}}, QPointF(0.75, 0.25))));
    // An int can't be converted to a spot, so value() returns a default one with an empty stroke.
    EXPECT_TRUE(QVariant(5).value<SpotFixInfo>().stroke().points().isEmpty());
}
} // namespace
