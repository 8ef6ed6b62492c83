/*
 * Checks the outlines of blade and heart apertures, which are built around the origin with blade
 * vertices on the unit circle. A blade outline comes either as a polygon with one extra point per
 * side or as one quadratic curve per side. Curvature moves the middle of a side along its radius:
 * out to the circle at 1, on the chord at 0, near the centre at -1.
 */
#include "ApertureOutlines.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ApertureOutlines, HexagonPolygonHasItsVerticesAndSidePoints)
{
    FloatPolygon polygon;
    BuildBladePolygon(polygon, 6, 0.0f, 0.0f);
    const auto& points = polygon.Points();
    // Six vertices, six side points and the first point again make 13, joined by 12 edges.
    ASSERT_EQ(points.size(), 13u);
    EXPECT_EQ(polygon.Edges().size(), 12u);
    EXPECT_NEAR(points[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(points[0].y, 0.0f, 1e-6f);
    // Halfway between the vertices (1, 0) and (0.5, 0.866), as curvature 0 leaves the side
    // straight.
    EXPECT_NEAR(points[1].x, 0.75f, 1e-6f);
    EXPECT_NEAR(points[1].y, 0.4330127f, 1e-6f);
    EXPECT_EQ(points[12].x, points[0].x);
    EXPECT_EQ(points[12].y, points[0].y);
}

TEST(ApertureOutlines, CurvatureOneBowsEverySideOntoTheUnitCircle)
{
    QuadraticBezierConnectedCurveList curves;
    BuildBladeCurves(curves, 7, 0.3f, 1.0f);
    ASSERT_EQ(curves.CurveCount(), 7u);
    for (const QuadraticBezierCurve& c : curves.Curves()) {
        const Vector2<double> middle = c.PointAt(0.5);
        EXPECT_NEAR(std::hypot(middle.x, middle.y), 1.0, 1e-9);
        EXPECT_NEAR(std::hypot(c.P0().x, c.P0().y), 1.0, 1e-9);
    }
    FloatPolygon polygon;
    BuildBladePolygon(polygon, 7, 0.3f, 1.0f);
    // Odd indexes are the side points, even ones the vertices.
    for (size_t i = 1; i < polygon.Points().size(); i += 2)
        EXPECT_NEAR(std::hypot(polygon.Points()[i].x, polygon.Points()[i].y), 1.0f, 1e-6f);
}

TEST(ApertureOutlines, NegativeCurvaturePinchesTowardsTheCentre)
{
    // Curvature -1 leaves the polygon's side points at 0.1 and the curves'
    // control points at 0.2 of the chord midpoints.
    const int n = 5;
    const double step = 2 * M_PI / n;
    // For five blades this is cos 36° = 0.809, so the side points lie at 0.081 and the control
    // points at 0.162 from the centre.
    const double chordMiddle = std::cos(step / 2);  // distance of a chord midpoint
    FloatPolygon polygon;
    BuildBladePolygon(polygon, n, 0.0f, -1.0f);
    QuadraticBezierConnectedCurveList curves;
    BuildBladeCurves(curves, n, 0.0f, -1.0f);
    for (int i = 0; i < n; ++i) {
        const Vector2<float> side = polygon.Points()[size_t(2 * i + 1)];
        EXPECT_NEAR(std::hypot(side.x, side.y), 0.1 * chordMiddle, 1e-6);
        const Vector2<double> control = curves.Curves()[size_t(i)].P1();
        EXPECT_NEAR(std::hypot(control.x, control.y), 0.2 * chordMiddle, 1e-9);
        // The distance alone would also fit a point on the far side of the centre. Dividing by it
        // leaves the direction, which must be the middle of the side, 36° for the first.
        const double r = std::hypot(control.x, control.y);
        EXPECT_NEAR(control.x / r, std::cos(step * (i + 0.5)), 1e-9);
        EXPECT_NEAR(control.y / r, std::sin(step * (i + 0.5)), 1e-9);
    }
}

TEST(ApertureOutlines, BladeCountsBelowThreeGiveThreeBlades)
{
    for (int n : {0, -4, 1, 2}) {
        FloatPolygon polygon;
        BuildBladePolygon(polygon, n, 0.0f, 0.0f);
        // Three vertices, three side points and the closing point.
        EXPECT_EQ(polygon.Points().size(), 7u) << n;
        QuadraticBezierConnectedCurveList curves;
        BuildBladeCurves(curves, n, 0.0f, 0.5f);
        EXPECT_EQ(curves.CurveCount(), 3u) << n;
        for (const QuadraticBezierCurve& c : curves.Curves())
            EXPECT_TRUE(std::isfinite(c.P1().x) && std::isfinite(c.P1().y));
    }
}

TEST(ApertureOutlines, HeartIsScaledToNineTenthsWithItsTipAtTheBottom)
{
    QuadraticBezierConnectedCurveList heart;
    BuildHeartCurves(heart, 0.0f);
    ASSERT_EQ(heart.CurveCount(), 8u);
    const Vector2<double> upperLeft = heart.Curves()[1].P0();  // template (-0.5, 1)
    // The template corner (-0.5, 1) is sqrt(1.25) = 1.118 from the centre. It is scaled to 0.9,
    // and the same factor takes the tip from -1 to -0.805.
    EXPECT_NEAR(std::hypot(upperLeft.x, upperLeft.y), 0.9, 1e-6);
    const Vector2<double> tip = heart.Curves()[4].P0();  // template (0, -1)
    EXPECT_NEAR(tip.x, 0.0, 1e-6);
    EXPECT_NEAR(tip.y, -0.9 / std::sqrt(1.25), 1e-6);
    EXPECT_NEAR(tip.y, -0.805, 1e-3);
    // Closed: each segment ends where the next begins.
    for (size_t k = 0; k < 8; ++k) {
        const Vector2<double> end = heart.Curves()[k].P2();
        // The remainder leads from the last segment back to the first.
        const Vector2<double> next = heart.Curves()[(k + 1) % 8].P0();
        EXPECT_NEAR(end.x, next.x, 1e-12);
        EXPECT_NEAR(end.y, next.y, 1e-12);
    }
    // The bulges push the sides outwards: the middle of the side from the
    // tip lies outside its chord.
    const QuadraticBezierCurve& side = heart.Curves()[4];
    const Vector2<double> chord((side.P0().x + side.P2().x) / 2, (side.P0().y + side.P2().y) / 2);
    const Vector2<double> middle = side.PointAt(0.5);
    EXPECT_GT(std::hypot(middle.x, middle.y), std::hypot(chord.x, chord.y));
}
