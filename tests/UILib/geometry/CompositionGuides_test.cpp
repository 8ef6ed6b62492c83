#include "CompositionGuides.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(CompositionGuides, AlignmentGridCellsDivideTheSceneEvenly)
{
    const struct {
        QRectF scene;
        double size;
        int lines;
    } cases[] = {
        {{0, 0, 1000, 20}, 50, 19},   // 20 columns, rows too few
        {{0, 0, 130, 40}, 100, 0},    // one cell each way: no lines
        {{0, 0, 1000, 600}, 100, 9 + 5},
        {{0, 0, 1000, 600}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompositionGuides::alignmentGrid(c.scene, c.size).size(), c.lines) << c.size;
    const auto lines = CompositionGuides::alignmentGrid(QRectF(10, 0, 1000, 20), 50);
    EXPECT_DOUBLE_EQ(lines.first().x1(), 60);
}

TEST(CompositionGuides, ThirdsAndGoldenLines)
{
    const QRectF e(0, 0, 300, 200);
    const auto thirds = CompositionGuides::thirds(e);
    ASSERT_EQ(thirds.size(), 4);
    EXPECT_DOUBLE_EQ(thirds[0].x1(), 100);
    EXPECT_DOUBLE_EQ(thirds[3].y1(), 200.0 * 2 / 3);
    const auto golden = CompositionGuides::goldenRatio(e);
    ASSERT_EQ(golden.size(), 4);
    EXPECT_DOUBLE_EQ(golden[0].y1(), 200 / 1.61803);
    EXPECT_DOUBLE_EQ(golden[3].x1(), 300 - 300 / 1.61803);
}

TEST(CompositionGuides, GoldenSpiral)
{
    // A golden frame needs no outer rectangle; a square one does.
    EXPECT_FALSE(CompositionGuides::goldenSpiral(QRectF(0, 0, 100, 61.8), false, false, false).hasOuterRect);
    const auto square = CompositionGuides::goldenSpiral(QRectF(0, 0, 200, 200), false, false, false);
    ASSERT_TRUE(square.hasOuterRect);
    EXPECT_NEAR(square.outerRect.width(), 200, 1e-9);
    EXPECT_NEAR(square.outerRect.height(), 200 / 1.61803, 1e-9);
    EXPECT_FALSE(CompositionGuides::goldenSpiral(QRectF(0, 0, 200, 200), true, false, false).hasOuterRect);
    EXPECT_EQ(square.dividers.size(), 9);
    // The first divider of a wide frame cuts the square off at the left.
    const auto wide = CompositionGuides::goldenSpiral(QRectF(0, 0, 161.803, 100), false, false, false);
    EXPECT_NEAR(wide.dividers[0].x1(), 100, 1e-6);
    const auto mirrored = CompositionGuides::goldenSpiral(QRectF(0, 0, 161.803, 100), false, true, false);
    EXPECT_NEAR(mirrored.dividers[0].x1(), 61.803, 1e-6);
    // The arcs stay in the frame, one to a square: only the quarter circle,
    // without the square's sides through its centre. The first, in the
    // square (0, 0, 100, 100) about its corner (100, 100), runs from the top
    // of the square to its left side; each next one ends where the one before
    // began, so that they join into one spiral.
    ASSERT_EQ(wide.arcs.size(), 9);
    for (const QPainterPath& arc : wide.arcs)
        EXPECT_TRUE(QRectF(0, 0, 161.803, 100).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(arc.boundingRect()));
    const auto near = [](const QPointF& a, const QPointF& b) { return QLineF(a, b).length() < 1e-3; };
    EXPECT_TRUE(near(wide.arcs[0].pointAtPercent(0), QPointF(100, 0)));
    EXPECT_TRUE(near(wide.arcs[0].pointAtPercent(1), QPointF(0, 100)));
    for (const double t : {0.25, 0.5, 0.75})
        EXPECT_NEAR(QLineF(wide.arcs[0].pointAtPercent(t), QPointF(100, 100)).length(), 100, 0.05) << t;
    for (int i = 0; i + 1 < 9; ++i)
        EXPECT_TRUE(near(wide.arcs[i + 1].pointAtPercent(1), wide.arcs[i].pointAtPercent(0))) << i;
}

TEST(CompositionGuides, TriangleAndDiagonals)
{
    const QRectF e(0, 0, 200, 100);
    const auto triangle = CompositionGuides::goldenTriangle(e, false);
    ASSERT_EQ(triangle.size(), 3);
    // The perpendicular from the bottom-left corner meets the diagonal at a right angle.
    EXPECT_NEAR(std::fmod(triangle[0].angleTo(triangle[1]) + 360, 180), 90, 1e-6);
    const auto d = CompositionGuides::diagonal(e);
    ASSERT_EQ(d.size(), 4);
    // From the top-left corner at 45 degrees down to the bottom side (y = 100).
    EXPECT_NEAR(d[0].p2().x(), 100, 1e-9);
    EXPECT_NEAR(d[0].p2().y(), 100, 1e-9);
    EXPECT_EQ(d[1].p2(), QPointF(200, 100));
    EXPECT_NEAR(d[1].p1().x(), 100, 1e-9);
    EXPECT_NEAR(d[1].p1().y(), 0, 1e-9);
}
