/*
 * Builds small lists of brush strokes, fills and radial regions and checks how StrokeList
 * compares, extends, bounds and moves them. The first tests ask whether one list continues another
 * and which part was added; the later ones move points whose new place is known beforehand. The
 * moving calls change the list in place, so each check starts from a fresh list or a copy. Strokes
 * come back as base class pointers and are cast by their known position.
 */
#include "StrokeList.h"

#include "BrushStroke.h"
#include "FillMaskSolid.h"
#include "RadialRegion.h"
#include "TransformParameters.h"

#include <QTransform>

#include <gtest/gtest.h>

namespace {

BrushStroke brush(const QVector<QPointF>& points, double width = 0.1, int feathering = 50, int pressure = 100)
{
    BrushStroke stroke{QPolygonF(points)};
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    stroke.setPressure(pressure);
    return stroke;
}

// Pointers let strokes of different classes share one initializer list, which can hold neither
// references nor mixed types.
StrokeList listOf(std::initializer_list<const Stroke*> strokes, bool inverted = false)
{
    StrokeList list(inverted);
    for (const Stroke* s : strokes)
        list.addStroke(*s);
    return list;
}

const QPointF p1(0.1, 0.2), p2(0.2, 0.2), p3(0.3, 0.25), p4(0.4, 0.3);

}  // namespace

TEST(StrokeListGeometry, StartsWith)
{
    BrushStroke const b12 = brush({p1, p2});
    BrushStroke const b123 = brush({p1, p2, p3});
    BrushStroke const other = brush({p1, p2}, 0.3, 10, 20);
    StrokeList const empty(false);
    StrokeList const one = listOf({&b123});

    EXPECT_TRUE(one.startsWith(empty));
    // Neither list holds a stroke, yet the answer is false: a list with strokes starts with an
    // empty one, this empty list does not.
    EXPECT_FALSE(empty.startsWith(StrokeList(true)));
    // The last brush stroke may grow; its brush values do not count.
    EXPECT_TRUE(one.startsWith(listOf({&b12})));
    // Width 0.3 against 0.1 makes no difference here, as the points p1, p2 begin p1, p2, p3.
    EXPECT_TRUE(one.startsWith(listOf({&other})));
    EXPECT_FALSE(listOf({&b12}).startsWith(one));
    // Earlier strokes must be equal.
    FillMaskSolid const fill;
    EXPECT_TRUE(listOf({&b12, &fill}).startsWith(listOf({&b12})));
    // With a fill after it the brush stroke is no longer the last one, so its differing width,
    // feathering and pressure now count.
    EXPECT_FALSE(listOf({&other, &fill}).startsWith(listOf({&b12})));
    // Colour constraints must be equal, the inverted flags need not be.
    StrokeList constrained = one;
    constrained.colorConstraints().setFeathering(2);
    EXPECT_FALSE(constrained.startsWith(listOf({&b12})));
    EXPECT_TRUE(one.startsWith(listOf({&b12}, true)));
}

TEST(StrokeListGeometry, DeltaLists)
{
    BrushStroke b12 = brush({p1, p2});
    BrushStroke b1234 = brush({p1, p2, p3, p4}, 0.2, 30, 40);
    // Pod index and erasing are set on the longer stroke alone, so the checks below show that the
    // delta takes its brush values from the newer list.
    b1234.setPodIndex(3);
    b1234.setErasing(true);

    StrokeList delta(false);
    ASSERT_TRUE(delta.createDeltaList(listOf({&b12}), listOf({&b1234})));
    ASSERT_EQ(delta.count(), 1);
    auto const& added = static_cast<const BrushStroke&>(*delta.strokes().first());
    EXPECT_EQ(added.points(), QPolygonF(QVector<QPointF>{p3, p4}));
    EXPECT_FLOAT_EQ(float(added.width()), 0.2f);
    EXPECT_EQ(added.feathering(), 30);
    EXPECT_EQ(added.pressure(), 40);
    EXPECT_EQ(added.podIndex(), 3);
    EXPECT_TRUE(added.isErasing());

    FillMaskSolid fill;
    fill.setDensity(60);
    BrushStroke const b3 = brush({p3});
    // The delta still holds the stroke of the first call; a count of 1 afterwards shows that the
    // call replaces the contents and does not append.
    ASSERT_TRUE(delta.createDeltaList(listOf({&b12, &b3}), listOf({&b12, &b3, &fill})));
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.strokes().first()->type(), Stroke::FillKind);

    // Equal lists: false, and the receiving list holds no strokes.
    EXPECT_FALSE(delta.createDeltaList(listOf({&b12}), listOf({&b12})));
    EXPECT_TRUE(delta.isEmpty());
    // Other inverted flags: false, the receiving list as it was.
    delta.addStroke(fill);
    // The fill added just before tells an untouched list, count 1, from a cleared one, count 0.
    EXPECT_FALSE(delta.createDeltaList(listOf({&b12}), listOf({&b1234}, true)));
    EXPECT_EQ(delta.count(), 1);
}

TEST(StrokeListGeometry, BoundingRectangle)
{
    IntRect const area(0, 0, 100, 50);
    FillMaskSolid const fill;
    EXPECT_EQ(listOf({&fill}).boundingRect(area), QRectF(0, 0, 100, 50));
    BrushStroke const none;
    EXPECT_EQ(listOf({&none}).boundingRect(area), QRectF(0, 0, 0, 0));
    BrushStroke const b = brush({QPointF(0.5, 0.5)}, 0.02, 0);
    // The stroke without points must not take part: joining its zero rectangle by its corners
    // would pull the left and top edges to 0.
    QRectF const r = listOf({&none, &b}).boundingRect(area);
    EXPECT_EQ(r, b.boundingRect(area));
    EXPECT_GT(r.width(), 0);
}

TEST(StrokeListGeometry, QuarterTurnsAndMirrors)
{
    // From (0.2, 0.1), turnA gives (1 - y, x) = (0.9, 0.2) and turnB gives (y, 1 - x) = (0.1,
    // 0.8). A mirror acts after the turn: turnA with mirrorA takes 0.9 to 0.1 and keeps 0.2, while
    // mirroring first would end at (0.9, 0.8).
    BrushStroke const b = brush({QPointF(0.2, 0.1)});
    RadialRegion radial;
    radial.setCenter(QPointF(0.1, 0.05));
    auto first = [](const StrokeList& l) { return static_cast<const BrushStroke&>(*l.strokes().first()).points().first(); };
    struct Case
    {
        bool turnA, turnB, mirrorA, mirrorB;
        QPointF expected;
    } const cases[] = {
        {true, false, false, false, {0.9, 0.2}},
        {true, false, true, false, {0.1, 0.2}},
        {false, true, false, false, {0.1, 0.8}},
        {false, false, false, true, {0.2, 0.9}},
        {false, false, false, false, {0.2, 0.1}},
    };
    for (auto const& c : cases)
    {
        StrokeList list = listOf({&b, &radial});
        list.changeOrientation(c.turnA, c.turnB, c.mirrorA, c.mirrorB);
        EXPECT_NEAR(first(list).x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(first(list).y(), c.expected.y(), 1e-12);
    }
    StrokeList list = listOf({&b, &radial});
    list.changeOrientation(true, false, false, false);
    auto const& turned = static_cast<const RadialRegion&>(*list.strokes().at(1));
    // The region's centre turns about zero without the shift by 1 that brush points get: (0.1,
    // 0.05) becomes (-y, x) = (-0.05, 0.1), not (0.95, 0.1).
    EXPECT_NEAR(turned.center().x(), -0.05, 1e-12);
    EXPECT_NEAR(turned.center().y(), 0.1, 1e-12);
    StrokeList still = listOf({&b, &radial});
    still.changeOrientation(false, false, false, false);
    EXPECT_EQ(still, listOf({&b, &radial}));
}

TEST(StrokeListGeometry, TransformsKeepOrMoveEveryStroke)
{
    BrushStroke const b = brush({p1, p2}, 0.1);
    RadialRegion radial;
    FillMaskSolid const fill;
    StrokeList const original = listOf({&b, &radial, &fill});
    StrokeList same = original;
    same.transform(QTransform(), QTransform(), 1.0, 1.0);
    EXPECT_EQ(same, original);

    StrokeList moved = original;
    // The first transform moves the brush points, 0.1 + 0.1 = 0.2. The factor 2.0 scales the brush
    // width, 0.1 to 0.2, and 1.5 the region's radius; they differ so that a mix-up of the two
    // would show.
    moved.transform(QTransform::fromTranslate(0.1, 0), QTransform(), 2.0, 1.5);
    auto const& m = static_cast<const BrushStroke&>(*moved.strokes().first());
    EXPECT_NEAR(m.points().first().x(), 0.2, 1e-12);
    EXPECT_FLOAT_EQ(float(m.width()), 0.2f);
    EXPECT_FLOAT_EQ(static_cast<const RadialRegion&>(*moved.strokes().at(1)).radiusX, radial.radiusX * 1.5f);

    // Only a preview-only transform moves strokes into the image.
    TransformParameters parameters;
    parameters.setRotation(1, 10);
    StrokeList kept = original;
    kept.applyPreviewTransform(parameters, 1, QSize(600, 400));
    EXPECT_EQ(kept, original);

    // A remap from a transform to itself leaves the strokes where they are.
    StrokeList remapped = original;
    // Compared within 1e-6 and not for equality, which leaves room for rounding when points pass
    // through a rotation.
    remapped.remapTransform(parameters, parameters, 1, QSize(600, 400));
    auto const& r = static_cast<const BrushStroke&>(*remapped.strokes().first());
    EXPECT_NEAR(r.points().first().x(), p1.x(), 1e-6);
    EXPECT_NEAR(r.points().first().y(), p1.y(), 1e-6);
    EXPECT_NEAR(r.width(), 0.1, 1e-6);
}
