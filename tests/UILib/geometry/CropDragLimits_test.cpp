/*
 * Checks how far a crop box can be dragged before it leaves a 3000 x 2000 image or becomes too
 * small. A start value is turned into edge lines, compute() derives the limits for one zone from
 * them, and step() applies a pointer movement to the start value within those limits. Corners are
 * read back with y pointing up, so the image spans y from -2000 to 0, while drag movements count y
 * downwards. The last two tests call the clipping and the ray search directly.
 */
#include "CropDragLimits.h"

#include "CropBoxGeometry.h"

#include <random>

#include <gtest/gtest.h>

namespace {

const int W = 3000, H = 2000;

CroppedAndRotatedEdges edgesOf(const CropRotateValue& v)
{
    return v.parameters().getCroppedAndRotatedEdges(IntRect(0, 0, W, H));
}

struct Box
{
    Vector2<float> corners[4];
    float width = 0, height = 0;
};

Box boxOf(const CropRotateValue& v)
{
    const CroppedAndRotatedEdges e = edgesOf(v);
    Box b;
    b.corners[0] = e.top.line.PointAlongLine(e.top.tMin);
    b.corners[1] = e.top.line.PointAlongLine(e.top.tMax);
    b.corners[2] = e.bottom.line.PointAlongLine(e.bottom.tMin);
    b.corners[3] = e.bottom.line.PointAlongLine(e.bottom.tMax);
    // The t ranges serve as lengths in pixels, which holds only while the edge lines have unit
    // directions.
    b.width = e.top.tMax - e.top.tMin;
    b.height = e.left.tMax - e.left.tMin;
    return b;
}

// Takes the size in image pixels, about the image's centre. The fit comes first because the limits
// start from a box that already lies inside: 1200 x 800 at 30 degrees spans about 1439 x 1293, so
// it has room.
CropRotateValue centred(double angle, double w, double h)
{
    CropRotateValue v = CropRotateValue::fromBox(1500, 1000, w, h, angle, W, H);
    CropBoxGeometry::fitInsideImage(v, QSizeF(W, H));
    return v;
}

} // namespace

TEST(CropDragLimits, AnUprightTopEdgeStopsAtTheImageAndTheMinimum)
{
    const CropRotateValue start = centred(0, 1500, 1000);
    const CroppedAndRotatedEdges edges = edgesOf(start);
    const CropDragLimits limits = CropDragLimits::compute(CropDragZone::TopEdge, edges, 0, W, H, 1, 0);
    // The box reaches from 500 to 1500 in height: 500 up to the image's edge, and 1000 - 30 = 970
    // down to the minimum height.
    EXPECT_FLOAT_EQ(limits.minDy, -500);
    EXPECT_FLOAT_EQ(limits.maxDy, 970);
    // Up: the top reaches the image's top edge.
    CropRotateValue up = limits.step(CropDragZone::TopEdge, edges, start, Vector2<float>(0, -1000), W, H, false);
    EXPECT_NEAR(up.top, 0, 1e-6);
    // Down: 30 pixels are left (at scale 2, 15).
    CropRotateValue down = limits.step(CropDragZone::TopEdge, edges, start, Vector2<float>(0, 1000), W, H, false);
    EXPECT_NEAR((down.bottom - down.top) * H, 30, 1e-3);
    const CropDragLimits zoomed = CropDragLimits::compute(CropDragZone::TopEdge, edges, 0, W, H, 2, 0);
    EXPECT_FLOAT_EQ(zoomed.maxDy, 985);
}

TEST(CropDragLimits, RandomDragsNeverLeaveTheImageOrShrinkBelowTheMinimum)
{
    const CropDragZone zones[] = {CropDragZone::Move,       CropDragZone::TopEdge,    CropDragZone::LeftEdge,
                                  CropDragZone::RightEdge,  CropDragZone::BottomEdge, CropDragZone::TopLeft,
                                  CropDragZone::BottomRight, CropDragZone::TopRight,  CropDragZone::BottomLeft};
    // A fixed seed, so a failing drag comes up again on the next run.
    std::mt19937 random(30);
    std::uniform_real_distribution<float> move(-1500, 1500);
    const float tolerance = 0.5f;
    for (double angle : {0.0, 30.0, -30.0}) {
        for (float ratio : {0.0f, 1.5f}) {
            const CropRotateValue start = centred(angle, 1200, 800);
            const CroppedAndRotatedEdges edges = edgesOf(start);
            for (CropDragZone zone : zones) {
                // A move keeps the size, so it takes no ratio. compute() reads 0 as unlocked, and
                // the flag given to step() must agree with it.
                const bool locked = ratio > 0 && zone != CropDragZone::Move;
                const CropDragLimits limits =
                    CropDragLimits::compute(zone, edges, float(angle), W, H, 1, locked ? ratio : 0);
                for (int i = 0; i < 60; ++i) {
                    const Vector2<float> delta(move(random), move(random));
                    // Each drag starts from the same box, not from the last result: the limits
                    // belong to the edges they were computed from.
                    const CropRotateValue v = limits.step(zone, edges, start, delta, W, H, locked);
                    const Box b = boxOf(v);
                    for (const auto& c : b.corners) {
                        EXPECT_GE(c.x, -tolerance) << angle << " " << int(zone) << " " << delta.x << "," << delta.y;
                        EXPECT_LE(c.x, W + tolerance) << angle << " " << int(zone);
                        // The image's top edge is y = 0 and its bottom edge y = -H, hence the
                        // reversed signs.
                        EXPECT_LE(c.y, tolerance) << angle << " " << int(zone) << " " << delta.x << "," << delta.y;
                        EXPECT_GE(c.y, -H - tolerance) << angle << " " << int(zone);
                    }
                    EXPECT_GE(b.width, 30 - tolerance) << angle << " " << int(zone);
                    EXPECT_GE(b.height, 30 - tolerance) << angle << " " << int(zone);
                }
            }
        }
    }
}

TEST(CropDragLimits, ClippingEndsWithinSixteenPasses)
{
    CropDragLimits limits;
    limits.linesValid = true;
    // y >= 0 and y <= x tan 1 degree meet in a thin wedge: projecting to and
    // fro from the left creeps towards its tip and never settles.
    const float one = float(M_PI / 180);
    // Each line keeps the points to the right of its direction: (-1, 0) through the origin keeps y
    // >= 0.
    limits.lines[0] = Line2<float>(Vector2<float>(0, 0), Vector2<float>(-1, 0), true);
    limits.lines[1] = Line2<float>(Vector2<float>(0, 0), Vector2<float>(std::cos(one), std::sin(one)), true);
    limits.lines[2] = Line2<float>(Vector2<float>(-1000, 0), Vector2<float>(0, 1), true);
    limits.lines[3] = Line2<float>(Vector2<float>(1000, 0), Vector2<float>(0, -1), true);
    int passes = 0;
    // Going from one line to the other and back multiplies x by cos² of 1 degree, about 0.9997, so
    // x is still near -99 when the pass limit ends the loop.
    const Vector2<float> q = limits.clipToConstraints(Vector2<float>(-100, 5), &passes);
    EXPECT_EQ(passes, 16);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    EXPECT_LT(q.x, 0);
    // Consistent planes settle at once: x between -1000 and 1000, y >= 0.
    limits.lines[1] = Line2<float>(Vector2<float>(0, 100), Vector2<float>(1, 0), true);
    // The new second line also demands y <= 100, so (1200, 200) is cut to the corner (1000, 100).
    const Vector2<float> inside = limits.clipToConstraints(Vector2<float>(1200, 200), &passes);
    EXPECT_FLOAT_EQ(inside.x, 1000);
    EXPECT_FLOAT_EQ(inside.y, 100);
    EXPECT_LE(passes, 2);
}

TEST(CropDragLimits, FirstImageEdgeHit)
{
    // From the centre towards (2000, -1000) and (1500, -200): the second ray
    // reaches the top edge at 1000 / 800 of its length, the first the right
    // edge at 1500 / 500.
    QVector<EdgeSegment> rays{EdgeSegment({1500, -1000}, {2000, -1000}), EdgeSegment({1500, -1000}, {1500, -200})};
    Vector2<float> hit;
    float fraction = 0;
    // The index of the nearest hit is returned. The fraction may exceed 1, as rays are followed
    // past their end points; an empty list gives -1.
    EXPECT_EQ(CropDragLimits::firstImageEdgeHit(rays, W, H, hit, fraction), 1);
    EXPECT_FLOAT_EQ(fraction, 1.25f);
    EXPECT_FLOAT_EQ(hit.y, 0);
    EXPECT_EQ(CropDragLimits::firstImageEdgeHit({}, W, H, hit, fraction), -1);
}
