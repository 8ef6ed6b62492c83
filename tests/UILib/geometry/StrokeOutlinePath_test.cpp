#include "StrokeOutlinePath.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Which of the probes the outline covers.
QList<bool> covers(const QPainterPath& path, const QList<QPointF>& probes)
{
    QList<bool> out;
    for (const QPointF& p : probes)
        out << path.contains(p);
    return out;
}

} // namespace

TEST(StrokeOutlinePath, DiscsAtTheExtentsScaleWithoutOffset)
{
    EXPECT_EQ(StrokeOutlinePath(QLine(0, 0, 200, 100), {}, 10).path().elementCount(), 0);
    EXPECT_EQ(StrokeOutlinePath(QLine(0, 0, 200, 100), {}, 10).lastPoint(), QPointF(0, 0));

    const StrokeOutlinePath one(QLine(0, 0, 200, 100), {QPointF(0.5, 0.5)}, 10);
    const QRectF bounds = one.path().boundingRect();
    EXPECT_NEAR(bounds.center().x(), 100, 1e-6);
    EXPECT_NEAR(bounds.center().y(), 50, 1e-6);
    EXPECT_NEAR(bounds.width(), 20, 1e-6);
    EXPECT_EQ(one.lastPoint(), QPointF(100, 50));

    const StrokeOutlinePath moved(QLine(10, 10, 110, 60), {QPointF(0.5, 0.5)}, 4);
    EXPECT_NEAR(moved.path().boundingRect().center().x(), 50, 1e-6);
    EXPECT_NEAR(moved.path().boundingRect().center().y(), 25, 1e-6);
}

TEST(StrokeOutlinePath, TwoPointsMakeOneAreaAndTheListKeepsOnlyTurns)
{
    const QLine extent(0, 0, 100, 100);
    const StrokeOutlinePath two(extent, {QPointF(0.2, 0.5), QPointF(0.8, 0.5)}, 5);
    // The band between the discs is covered, above and below the line too;
    // beyond its half width it is not.
    EXPECT_EQ(covers(two.path(), {QPointF(50, 50), QPointF(50, 54), QPointF(50, 46), QPointF(50, 56),
                                  QPointF(14, 50), QPointF(86, 50)}),
              QList<bool>({true, true, true, false, false, false}));

    // The corner at (0.2, 0) is kept: the outline covers what was brushed.
    const StrokeOutlinePath corner(
        extent, {QPointF(0, 0), QPointF(0.1, 0), QPointF(0.2, 0), QPointF(0.2, 0.1), QPointF(0.2, 0.2)}, 2);
    EXPECT_TRUE(corner.path().contains(QPointF(20, 0)));
    EXPECT_TRUE(corner.path().contains(QPointF(21, 1)));
    // Nothing the brush did not pass over: no band across the corner.
    EXPECT_FALSE(corner.path().contains(QPointF(10, 5)));
    EXPECT_TRUE(corner.path().contains(QPointF(10, 1)));
    EXPECT_TRUE(corner.path().contains(QPointF(20, 15)));
    EXPECT_EQ(corner.lastPoint(), QPointF(20, 20));

    // A straight run keeps its ends only, the same area as two points.
    const StrokeOutlinePath straight(extent, {QPointF(0.1, 0.1), QPointF(0.3, 0.3), QPointF(0.5, 0.5)}, 3);
    const StrokeOutlinePath ends(extent, {QPointF(0.1, 0.1), QPointF(0.5, 0.5)}, 3);
    EXPECT_EQ(straight.path().boundingRect(), ends.path().boundingRect());

    // The filter's kept points, as if added one by one: the corner point
    // stays, and headings either side of pi are a small turn, not almost 2 pi.
    const auto byHand = [](const QLine& e, const QList<QPointF>& kept, double r) {
        StrokeOutlinePath outline(e, r);
        for (const QPointF& p : kept)
            outline.addPoint(p);
        return outline.path();
    };
    EXPECT_EQ(corner.path(), byHand(extent, {QPointF(0, 0), QPointF(0.2, 0), QPointF(0.2, 0.2)}, 2));
    const QLine wide(0, 0, 1000, 1000);
    EXPECT_EQ(StrokeOutlinePath(wide, {QPointF(1, 0.5), QPointF(0.9, 0.5), QPointF(0.8, 0.4999), QPointF(0.7, 0.4999)},
                                1)
                  .path(),
              byHand(wide, {QPointF(1, 0.5), QPointF(0.7, 0.4999)}, 1));
}

TEST(StrokeOutlinePath, RepeatsAddNoBandAndClearStartsAnew)
{
    StrokeOutlinePath outline(QLine(0, 0, 100, 100), 5);
    outline.addPoint(QPointF(0.2, 0.2));
    const QRectF once = outline.path().boundingRect();
    outline.addPoint(QPointF(0.2, 0.2));
    EXPECT_EQ(outline.path().boundingRect(), once);

    outline.clear();
    EXPECT_EQ(outline.path().elementCount(), 0);
    outline.addPoint(QPointF(0.8, 0.8));
    // One disc at (80, 80): nothing of the old point, no band between.
    EXPECT_FALSE(outline.path().contains(QPointF(20, 20)));
    EXPECT_FALSE(outline.path().contains(QPointF(50, 50)));
    EXPECT_NEAR(outline.path().boundingRect().width(), 10, 1e-6);
}

// The area the outline covers, counted on a raster of the path.
int coveredPixels(const QPainterPath& path, const QSize& size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.fillPath(path, Qt::white);
    painter.end();
    int count = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            count += qGray(image.pixel(x, y)) > 127;
    return count;
}

TEST(StrokeOutlinePath, ATurningStrokesListOutlineCoversWhatItsEveryPointWould)
{
    // A zig-zag of sharp turns: the filtered outline must cover the area
    // of the outline of every point.
    QList<QPointF> points;
    for (int i = 0; i <= 40; ++i)
        points << QPointF(0.05 + 0.02 * i, (i / 5) % 2 ? 0.2 + 0.1 * (i % 5) : 0.6 - 0.1 * (i % 5));
    const QLine extent(0, 0, 200, 200);
    StrokeOutlinePath every(extent, 4);
    for (const QPointF& p : points)
        every.addPoint(p);
    const StrokeOutlinePath filtered(extent, points, 4);
    const int all = coveredPixels(every.path(), QSize(200, 200));
    EXPECT_GT(all, 0);
    EXPECT_NEAR(coveredPixels(filtered.path(), QSize(200, 200)), all, all / 100);
}
