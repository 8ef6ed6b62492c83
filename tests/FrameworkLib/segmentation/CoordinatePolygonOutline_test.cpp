/*
 * Checks the geometry of painted marks: widths, padding, segment joins, the closing segment,
 * bounding boxes and the cached outline. markOf() builds a mark from normalized points, where -1
 * to 1 spans the rectangle, so (-0.5, 0) becomes (75, 200) in kRect. The same shape is then
 * examined in up to three ways: as a box, as a path asked whether it contains a point, and as
 * pixels from painted(). The cache test depends on the order of its calls, because each outline()
 * request leaves the cache set for the rectangle it was given.
 */
#include "CoordinatePolygon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// A 300 x 400 rectangle has a diagonal of 500 pixels: a base width of 2
// percent is 10 pixels.
const QRectF kRect(0, 0, 300, 400);

CoordinatePolygon markOf(int type, int subType, std::initializer_list<QPointF> points, double baseWidth = 2.0)
{
    CoordinatePolygon polygon;
    polygon.setType(type);
    polygon.setSubType(subType);
    polygon.setBaseWidth(baseWidth);
    for (const QPointF &p : points)
        polygon.appendCoordinate(CoordinateData(p));
    return polygon;
}

QImage painted(const CoordinatePolygon &polygon, bool ignorePadding)
{
    QImage image(300, 400, QImage::Format_ARGB32);
    // Opaque black under a white brush: lit() compares the whole pixel, alpha included, so a
    // half-covered grey pixel would not count as lit.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    polygon.paint(&painter, kRect, ignorePadding);
    // Painting must be finished before the image is handed back.
    painter.end();
    return image;
}

bool lit(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

int litCount(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += lit(image, x, y);
    return count;
}

// A horizontal marker through the middle row (y = 200) from x = 75 to x = 225.
const std::initializer_list<QPointF> kLine{QPointF(-0.5, 0), QPointF(0.5, 0)};

TEST(CoordinatePolygonOutline, MarkerWidthsFollowTheDiagonal)
{
    const CoordinatePolygon border = markOf(CoordinatePolygon::MarkerType, CoordinatePolygon::Border, kLine);
    // Half of the 10 pixels lies on each side of y = 200, and the ends reach 5 pixels past the
    // points: 75 - 5 = 70 and 225 + 5 = 230.
    const QRectF box = border.boundingRect(kRect);
    EXPECT_DOUBLE_EQ(box.top(), 195.0);
    EXPECT_DOUBLE_EQ(box.bottom(), 205.0);
    EXPECT_DOUBLE_EQ(box.left(), 70.0);
    EXPECT_DOUBLE_EQ(box.right(), 230.0);

    const QImage line = painted(border, false);
    // The probes keep a pixel or more away from the edges at 195 and 205, so the rounding of the
    // rasterizer cannot decide the result.
    EXPECT_TRUE(lit(line, 150, 204));
    EXPECT_TRUE(lit(line, 150, 196));
    EXPECT_FALSE(lit(line, 150, 207));
    EXPECT_TRUE(lit(line, 72, 200));
    EXPECT_FALSE(lit(line, 67, 200));

    // An include marker is padded by 10 percent: 60 pixels across.
    const CoordinatePolygon include = markOf(CoordinatePolygon::MarkerType, CoordinatePolygon::Include, kLine);
    const QRectF padded = include.boundingRect(kRect);
    // 10 percent of the diagonal is 50 pixels, added to the width of 10. The half width of 30 puts
    // the edge at y = 230, between the two probes below.
    EXPECT_DOUBLE_EQ(padded.height(), 60.0);
    const QImage wide = painted(include, false);
    EXPECT_TRUE(lit(wide, 150, 228));
    EXPECT_FALSE(lit(wide, 150, 232));
    EXPECT_TRUE(include.outline(kRect, false).contains(QPointF(150, 228)));
    EXPECT_FALSE(include.outline(kRect, true).contains(QPointF(150, 228)));
    // With padding ignored the include marker must give the very picture of the border marker,
    // pixel for pixel.
    EXPECT_EQ(painted(include, true), line);
}

TEST(CoordinatePolygonOutline, OnlyIncludeAndExcludeMarkersArePadded)
{
    struct Case {
        int type;
        int subType;
        bool padded;
    } cases[] = {
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Border, false},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Lasso, false},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Include, true},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Exclude, true},
        {CoordinatePolygon::PolygonType, CoordinatePolygon::Include, false},
        {2, CoordinatePolygon::Include, false},
    };
    for (const Case &c : cases) {
        const CoordinatePolygon mark = markOf(c.type, c.subType, kLine);
        // 20 pixels off the line: beyond the plain half width of 5 but within the padded 30, so it
        // is inside exactly when padding applies. The cases show that both the marker type and the
        // subtype must match; Include alone on another type is not padded.
        const QPointF outside(150, 220);
        EXPECT_EQ(mark.outline(kRect, false).contains(outside), c.padded) << c.type << " " << c.subType;
        EXPECT_FALSE(mark.outline(kRect, true).contains(outside));
        EXPECT_TRUE(mark.outline(kRect, true).contains(QPointF(150, 203)));
    }
}

TEST(CoordinatePolygonOutline, SegmentQuads)
{
    const CoordinateData from(QPointF(0, 0), 2.0);
    const CoordinateData to(QPointF(10, 0), 4.0);
    // Straight on (or the first segment): four corners, the side a quarter turn up.
    const QPolygonF straight = CoordinatePolygon::segmentQuad(CoordinateData(QPointF(-10, 0), 2.0), from, to);
    // The widths are full widths, so the corners lie 1 pixel from the start and 2 from the end.
    // They run along one side and back along the other.
    EXPECT_EQ(straight, QPolygonF(QVector<QPointF>{{0, -1}, {10, -2}, {10, 2}, {0, 1}}));
    // Passing the start as its own predecessor stands for a first segment, which has nothing to
    // join.
    EXPECT_EQ(CoordinatePolygon::segmentQuad(from, from, to), straight);

    // Arriving upward (from below on screen) and turning right: the wedge
    // closes with the previous segment's left corner.
    const QPolygonF turn = CoordinatePolygon::segmentQuad(CoordinateData(QPointF(0, 10), 2.0), from, to);
    ASSERT_EQ(turn.size(), 5);
    EXPECT_EQ(turn.last(), QPointF(-1, 0));
    // Arriving downward and turning right: the corner of the other opening.
    const QPolygonF other = CoordinatePolygon::segmentQuad(CoordinateData(QPointF(0, -10), 2.0), from, to);
    ASSERT_EQ(other.size(), 5);
    // Both turns close at (-1, 0) because the new segment runs to the right and the gap opens on
    // the side away from it. Half the previous width of 2 sets the distance of 1.
    EXPECT_EQ(other.last(), QPointF(-1, 0));

    // Two equal points: a collapsed segment and no join.
    const CoordinateData same(QPointF(5, 5), 2.0);
    // Equal points have no direction to take a normal from, so all four corners must fall on the
    // point and no NaN may appear.
    const QPolygonF collapsed = CoordinatePolygon::segmentQuad(same, same, same);
    EXPECT_EQ(collapsed, QPolygonF(QVector<QPointF>(4, QPointF(5, 5))));
}

TEST(CoordinatePolygonOutline, ClosingSegment)
{
    CoordinatePolygon triangle = markOf(CoordinatePolygon::PolygonType, 0,
        {QPointF(-0.5, -0.5), QPointF(0.5, -0.5), QPointF(0, 0.5)}, 1.0);
    // Three points alone do not close the shape; the complete flag is needed too.
    EXPECT_TRUE(triangle.closingSegment(kRect).isEmpty());
    triangle.setPolygonComplete(true);
    const QPolygonF closing = triangle.closingSegment(kRect);
    ASSERT_FALSE(closing.isEmpty());
    // From the third point (150, 300) to the first (75, 100), 5 pixels wide.
    EXPECT_NEAR(QLineF(closing.at(0), QPointF(150, 300)).length(), 2.5, 1e-9);
    EXPECT_NEAR(QLineF(closing.at(1), QPointF(75, 100)).length(), 2.5, 1e-9);
    // The middle of the closing side between (150, 300) and (75, 100), so the outline must contain
    // that side as well.
    EXPECT_TRUE(triangle.outline(kRect, false).contains(QPointF(112.5, 200)));

    CoordinatePolygon two = markOf(CoordinatePolygon::PolygonType, 0, kLine);
    two.setPolygonComplete(true);
    // With two points the closing side would only retrace the one segment.
    EXPECT_TRUE(two.closingSegment(kRect).isEmpty());
    // The polygon is still flagged complete and has three points, so the type alone suppresses the
    // closing side.
    triangle.setType(CoordinatePolygon::MarkerType);
    EXPECT_TRUE(triangle.closingSegment(kRect).isEmpty());
}

TEST(CoordinatePolygonOutline, ZeroWidthsDrawSinglePoints)
{
    CoordinatePolygon polygon;
    polygon.setBaseWidth(1.0);
    // The width factor of 0 makes each segment collapse, yet each point must still leave one
    // pixel. The count of 3 also proves that no line joins them.
    for (const QPointF &p : {QPointF(-0.5, 0), QPointF(0, 0), QPointF(0.5, 0.5)})
        polygon.appendCoordinate(CoordinateData(p, 0.0));
    const QImage image = painted(polygon, false);
    EXPECT_EQ(litCount(image), 3);
    EXPECT_TRUE(lit(image, 75, 200));
    EXPECT_TRUE(lit(image, 150, 200));
    EXPECT_TRUE(lit(image, 225, 300));
}

TEST(CoordinatePolygonOutline, BoundingRectangles)
{
    const QRectF empty = CoordinatePolygon().boundingRect(kRect);
    // The box starts inverted, with left and top at the far edges (300, 400) and right and bottom
    // at 0, so that the first point can pull each edge in.
    EXPECT_EQ(empty, QRectF(300, 400, -300, -400));

    const CoordinatePolygon centre = markOf(CoordinatePolygon::MarkerType, 0, {QPointF(0, 0)});
    EXPECT_EQ(centre.boundingRect(kRect), QRectF(145, 195, 10, 10));

    // A polygon's point radius scales with its width factor. A point beyond
    // the right edge still gives a box from that edge, its starting value.
    CoordinatePolygon outside;
    outside.setBaseWidth(2.0);
    outside.appendCoordinate(CoordinateData(QPointF(2, 0), 0.5));
    // x = 2 maps to 450 and the radius is 10 * 0.5 / 2 = 2.5, so the right edge is 452.5. The left
    // edge stays at 300 because 447.5 is not smaller: the width is 152.5.
    EXPECT_EQ(outside.boundingRect(kRect), QRectF(300, 197.5, 152.5, 5));
}

TEST(CoordinatePolygonOutline, CacheFollowsRectangleAndEdits)
{
    CoordinatePolygon polygon = markOf(CoordinatePolygon::PolygonType, 0, kLine, 1.0);
    EXPECT_FALSE(polygon.isOutlineCached());
    const QPainterPath first = polygon.outline(kRect, false);
    EXPECT_TRUE(polygon.isOutlineCached());
    EXPECT_EQ(polygon.outline(kRect, false), first);

    // A rectangle beyond the fuzzy comparison rebuilds for it.
    const QRectF moved(1, 0, 300, 400);
    EXPECT_NE(polygon.outline(moved, false), first);
    // Called for its effect: it puts the cache back on kRect, so that the appended point below
    // extends the outline for this rectangle and not for the moved one.
    polygon.outline(kRect, false);

    // The third point extends the cache; the result matches a rebuild.
    polygon.appendCoordinate(CoordinateData(QPointF(0.5, 0.5)));
    EXPECT_TRUE(polygon.isOutlineCached());
    const QPainterPath extended = polygon.outline(kRect, false);
    CoordinatePolygon rebuilt(polygon);
    const QPainterPath fresh = rebuilt.outline(kRect, false);
    // The new segment runs down x = 225 with a half width of 2.5, so (225, 250) is on it and (228,
    // 250) just off. (200, 260) lies inside the triangle of the three points and would show a
    // difference in filling.
    for (const QPointF &p : {QPointF(225, 250), QPointF(228, 250), QPointF(150, 200), QPointF(150, 203), QPointF(200, 260)})
        EXPECT_EQ(extended.contains(p), fresh.contains(p)) << p.x() << "," << p.y();
    EXPECT_TRUE(extended.contains(QPointF(225, 250)));

    // Edits that change the shape drop the cache.
    polygon.setBaseWidth(1.5);
    EXPECT_FALSE(polygon.isOutlineCached());
    polygon.outline(kRect, false);
    polygon.setPolygonComplete(true);
    // Completing the polygon keeps the cache, unlike the width change before and the rotation
    // after it.
    EXPECT_TRUE(polygon.isOutlineCached());
    polygon.rotateLeft();
    EXPECT_FALSE(polygon.isOutlineCached());

    // With one point cached there is no segment to extend from, so the second point drops the
    // cache.
    CoordinatePolygon single = markOf(CoordinatePolygon::PolygonType, 0, {QPointF(0, 0)}, 1.0);
    single.outline(kRect, false);
    single.appendCoordinate(CoordinateData(QPointF(0.5, 0)));
    EXPECT_FALSE(single.isOutlineCached());

    // A marker's cache is dropped by an added point even when it already has three, where a
    // polygon's is extended.
    CoordinatePolygon marker = markOf(CoordinatePolygon::MarkerType, 0, kLine);
    marker.appendCoordinate(CoordinateData(QPointF(0, 0.5)));
    marker.outline(kRect, false);
    marker.appendCoordinate(CoordinateData(QPointF(0, -0.5)));
    EXPECT_FALSE(marker.isOutlineCached());
}

} // namespace
