/*
 * Pins down the rules of the integer rectangle with hand-computed cases: left and top belong to
 * it, right and bottom lie just outside. A case builds a rectangle, applies an operation and
 * compares the four edges through ExpectRect, or checks a returned point, number or flag directly.
 * Some operations return a new rectangle and others change the receiver, so in cases that reuse
 * one rectangle the order of the statements matters. Intersections without a common pixel are
 * expected as (0, 0, 0, 0), whereas Union may hand back an empty rectangle with other edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "IntRect.h"

namespace {

// Prints the four edges on a mismatch and does not stop the test, so later checks still run.
void ExpectRect(IntRect const& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(IntRect(l, t, rr, b), r) << "got (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                       << ")";
}

} // namespace

TEST(IntRect, SettersAndNormalize)
{
    IntRect r;
    r.Set(Vector2<int>(1, 2), Vector2<int>(3, 4));
    ExpectRect(r, 1, 2, 3, 4);
    // Keeps the upper left corner and moves the other: 1 + 10 = 11 and 2 + 20 = 22.
    r.SetSize(Vector2<int>(10, 20));
    ExpectRect(r, 1, 2, 11, 22);
    r.SetUpperLeft(Vector2<int>(0, 0));
    r.SetLowerRight(Vector2<int>(5, 6));
    ExpectRect(r, 0, 0, 5, 6);
    // Both pairs of edges are reversed, so Normalize has to swap left with right and top with
    // bottom.
    IntRect flipped(9, 8, 1, 2);
    flipped.Normalize();
    ExpectRect(flipped, 1, 2, 9, 8);
    flipped.MakeEmpty();
    ExpectRect(flipped, 0, 0, 0, 0);
}

TEST(IntRect, EmptyIsSharedAndCanonical)
{
    IntRect const* a = nullptr;
    IntRect const* b = nullptr;
    // The two first calls may run at the same time and still have to yield the address of one
    // object. Both joins must come before a and b are read, since nothing else orders the writes.
    std::thread t1([&] { a = &IntRect::Empty(); });
    std::thread t2([&] { b = &IntRect::Empty(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    ExpectRect(*a, 0, 0, 0, 0);
}

TEST(IntRect, Queries)
{
    EXPECT_TRUE(IntRect(0, 0, 0, 5).IsEmpty());
    // A negative width counts as empty, just as a zero width does.
    EXPECT_TRUE(IntRect(3, 0, 2, 5).IsEmpty());
    EXPECT_FALSE(IntRect(0, 0, 1, 1).IsEmpty());
    EXPECT_TRUE(IntRect(0, 0, 4, 4).AtOrigin());
    EXPECT_FALSE(IntRect(0, 1, 4, 4).AtOrigin());
    // The product is 10^10, beyond 32 bits, so the sides have to be widened before they are
    // multiplied.
    EXPECT_EQ(IntRect(0, 0, 100000, 100000).Area(), int64_t(10000000000));
    // The width is -3 and the height 4; the area is 0 and not -12.
    EXPECT_EQ(IntRect(5, 5, 2, 9).Area(), 0);
}

TEST(IntRect, EnclosedByEmptyIsAlwaysTrue)
{
    EXPECT_TRUE(IntRect(5, 5, 5, 9).EnclosedBy(IntRect(100, 100, 101, 101)));
    EXPECT_TRUE(IntRect(5, 5, 5, 9).EnclosedBy(IntRect()));
    EXPECT_TRUE(IntRect(1, 1, 3, 3).EnclosedBy(IntRect(0, 0, 3, 3)));
    EXPECT_FALSE(IntRect(1, 1, 4, 3).EnclosedBy(IntRect(0, 0, 3, 3)));
}

TEST(IntRect, IntersectionOfDisjointAndTouchingIsCanonicalEmpty)
{
    IntRect const a(0, 0, 10, 10);
    ExpectRect(a.Intersection(IntRect(20, 20, 30, 30)), 0, 0, 0, 0);
    // The rectangles share the edge x = 10 but no pixel, because the right edge is exclusive.
    ExpectRect(a.Intersection(IntRect(10, 0, 20, 10)), 0, 0, 0, 0);
    EXPECT_FALSE(a.Overlaps(IntRect(20, 20, 30, 30)));
    EXPECT_FALSE(a.Overlaps(IntRect(10, 0, 20, 10)));
    EXPECT_TRUE(a.Overlaps(IntRect(9, 9, 20, 20)));
    // Takes the larger of the low edges and the smaller of the high ones: left 5, top 0, right 10,
    // bottom 5.
    ExpectRect(a.Intersection(IntRect(5, -5, 15, 5)), 5, 0, 10, 5);
    IntRect b(a);
    b.Intersect(IntRect(2, 3, 4, 5));
    ExpectRect(b, 2, 3, 4, 5);
}

TEST(IntRect, UnionWithEmptySides)
{
    ExpectRect(IntRect().Union(IntRect(5, 5, 6, 6)), 5, 5, 6, 6);
    // The argument has zero width and is ignored; otherwise its edges would stretch the result to
    // (1, 1, 3, 9).
    ExpectRect(IntRect(1, 1, 2, 2).Union(IntRect(3, 3, 3, 9)), 1, 1, 2, 2);
    // An empty receiver yields the other even when it is empty too.
    ExpectRect(IntRect(4, 4, 4, 4).Union(IntRect(7, 7, 7, 9)), 7, 7, 7, 9);
    ExpectRect(IntRect(0, 0, 2, 2).Union(IntRect(5, -1, 6, 1)), 0, -1, 6, 2);
}

TEST(IntRect, CenterOnTruncatesOffset)
{
    IntRect r(0, 0, 4, 4);
    // The 5 spare pixels halve to 2.5, which is cut to 2, so the odd pixel ends up on the right
    // and bottom.
    r.CenterOn(IntRect(0, 0, 9, 9));
    ExpectRect(r, 2, 2, 6, 6);
}

TEST(IntRect, ReflectInsideAllOverloadsAgree)
{
    IntRect const r(0, 0, 10, 10);
    struct Case
    {
        int in;
        int out;
    } const cases[] = {// -12 reflects to 12, still outside, and is clamped to 9
                       {-2, 2}, {11, 7}, {25, 0}, {5, 5}, {0, 0}, {9, 9}, {-12, 9}};
    // Points mirror about the outermost pixels, 0 and 9: 11 becomes 2 * 9 - 11 = 7. One mirroring
    // is not enough for 25, which gives -7 and is then clamped to 0.
    for (Case const& c : cases) {
        EXPECT_EQ(r.ReflectInside(Vector2<int>(c.in, 3)), Vector2<int>(c.out, 3)) << c.in;
        EXPECT_EQ(r.ReflectInside(Vector2<double>(c.in, 3)), Vector2<double>(c.out, 3)) << c.in;
        EXPECT_EQ(r.ReflectInside(Vector2<float>(static_cast<float>(c.in), 3.f)),
                  Vector2<float>(static_cast<float>(c.out), 3.f))
            << c.in;
    }
    // A one-pixel rectangle clamps.
    EXPECT_EQ(IntRect(4, 4, 5, 5).ReflectInside(Vector2<int>(7, 2)), Vector2<int>(4, 4));
}

TEST(IntRect, NearestInside)
{
    IntRect const r(2, 3, 10, 10);
    EXPECT_EQ(r.NearestInside(Vector2<int>(-5, 20)), Vector2<int>(2, 9));
    // Real coordinates are also limited to the last pixel, 9.0, and not to the exclusive edge 10;
    // a coordinate already inside keeps its fraction.
    EXPECT_EQ(r.NearestInside(Vector2<double>(9.5, 3.5)), Vector2<double>(9.0, 3.5));
    EXPECT_EQ(r.NearestInside(Vector2<float>(1.5f, 5.f)), Vector2<float>(2.f, 5.f));
}

TEST(IntRect, InsideForInterpolation)
{
    IntRect const r(0, 0, 10, 10);
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<double>(0, 9)));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(9.0001, 5)));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(-0.0001, 5)));
    // Comparisons with NaN are false, so the check has to accept on a passed comparison and not
    // merely reject on a failed one.
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(std::nan(""), 5)));
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<float>(9.f, 0.f)));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<float>(9.5f, 0.f)));

    EXPECT_TRUE(r.InsideForInterpolation(Vector2<fixdec>(fixdec(0), fixdec(9))));
    // One raw step above 9 in 16.16, the smallest excess that has to be refused.
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<fixdec>(fixdec::FromRaw(9 * 65536 + 1), fixdec(2))));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<fixdec>(fixdec::FromRaw(-1), fixdec(2))));
    // Coordinates beyond 32767 must not wrap in the 16.16 comparison.
    IntRect const wide(40000, 0, 50000, 10);
    // The raw value is about -22888. Shifted into 32 bits, 40000 would wrap to raw -1673527296,
    // and the point would seem to lie right of the left edge.
    EXPECT_FALSE(wide.InsideForInterpolation(Vector2<fixdec>(fixdec::FromRaw(-1500000000), fixdec(2))));

    // Margin 2: 1 inclusive .. 8 exclusive.
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<double>(1, 5), 2));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(0.999, 5), 2));
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<double>(7.999, 5), 2));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(8, 5), 2));
}

TEST(IntRect, FromEdge)
{
    IntRect const r(0, 0, 11, 21);
    // Distances run to the outermost pixels, 0 and 10 across and 0 and 20 down, so (3, 10) has 3,
    // 7, 10 and 10, of which the smallest counts.
    EXPECT_DOUBLE_EQ(r.From_Edge(Vector2<double>(3, 10)), 3.0);
    EXPECT_DOUBLE_EQ(r.From_Edge(Vector2<double>(-2, 10)), 2.0);
    EXPECT_DOUBLE_EQ(r.From_Edge_Signed(Vector2<double>(-2, 10)), -2.0);
    EXPECT_DOUBLE_EQ(r.From_Edge_Signed(Vector2<double>(5, 19)), 1.0);
}

TEST(IntRect, TileCandidates)
{
    IntRect const tile(100, 100, 110, 110); // position is irrelevant
    // The tile repeats every 10 pixels, so 9 has a copy at -1, which is 2 away from 1 instead of
    // 8.
    EXPECT_EQ(tile.NearestInTile(Vector2<double>(1, 1), Vector2<double>(9, 1)), Vector2<double>(-1, 1));
    // Distance 5 either way: the unshifted copy wins the tie.
    EXPECT_EQ(tile.NearestInTile(Vector2<double>(1, 1), Vector2<double>(6, 1)), Vector2<double>(6, 1));
    // First point minus the nearest copy of the second, 1 - (-1) = 2 on each axis.
    EXPECT_EQ(tile.DifferenceInTile(Vector2<double>(1, 1), Vector2<double>(9, 9)), Vector2<double>(2, 2));
    EXPECT_DOUBLE_EQ(tile.DistanceSquaredInTile(Vector2<double>(1, 1), Vector2<double>(9, 9)), 8.0);
}

TEST(IntRect, MovingAndExpanding)
{
    IntRect r(1, 2, 3, 4);
    ExpectRect(r.OffsetEx(Vector2<int>(10, 20)), 11, 22, 13, 24);
    // Starts from (1, 2, 3, 4) again, because OffsetEx returned a moved copy and left r alone.
    ExpectRect(r.Shifted(Vector2<int>(-1, -2)), 0, 0, 2, 2);
    ExpectRect(IntRect(5, 6, 15, 26).OffsetToOrigin(), 0, 0, 10, 20);
    ExpectRect(r.Expanded(1), 0, 1, 4, 5);
    ExpectRect(r.Expanded(1, 2), 0, 0, 4, 6);
    ExpectRect(r.Expanded(Vector2<int>(2, 1)), -1, 1, 5, 5);
    // From here r itself changes, so the Offset below works on the expanded rectangle.
    r.Expand(Vector2<int>(1, 1));
    ExpectRect(r, 0, 1, 4, 5);
    r.Offset(Vector2<int>(1, -1));
    ExpectRect(r, 1, 0, 5, 4);
}

TEST(IntRect, FitInside)
{
    IntRect const bounds(0, 0, 20, 20);
    IntRect a(-5, 0, 5, 4);
    // A rectangle that fits is moved, not cropped: 5 to the right, with its width of 10 kept.
    a.FitInside(bounds);
    ExpectRect(a, 0, 0, 10, 4);
    IntRect b(0, 0, 30, 4);
    // A width of 30 cannot fit into 20, so this side is cut to the bounds.
    b.FitInside(bounds);
    ExpectRect(b, 0, 0, 20, 4);
    IntRect c(15, 18, 25, 28);
    c.FitInside(bounds);
    ExpectRect(c, 10, 10, 20, 20);
}

TEST(IntRect, TightCalculationArea)
{
    IntRect r(0, 0, 10, 10);
    // The overlap (8, 8, 10, 10) grows by the margin 2, so the result may reach past the
    // receiver's old edges.
    r.TightCalculationArea(IntRect(8, 8, 20, 20), 2);
    ExpectRect(r, 6, 6, 12, 12);
    IntRect far(0, 0, 2, 2);
    // With no overlap the margin is not applied, and the result is the canonical empty rectangle.
    far.TightCalculationArea(IntRect(50, 50, 60, 60), 1);
    ExpectRect(far, 0, 0, 0, 0);
}

TEST(IntRect, ScalingAndDivision)
{
    IntRect a(-3, -3, 3, 3);
    // Integer division drops the fraction, so -1.5 becomes -1 and 1.5 becomes 1; the real-valued
    // divisor below rounds the same values to -2 and 2.
    a.Divide(2);
    ExpectRect(a, -1, -1, 1, 1);
    IntRect b(-3, -3, 3, 3);
    b.Divide(2.0);
    ExpectRect(b, -2, -2, 2, 2);
    IntRect c(1, 2, 3, 4);
    c.Scale(2, 3);
    ExpectRect(c, 2, 6, 6, 12);
    c.Divide(2, 3);
    ExpectRect(c, 1, 2, 3, 4);
    // Halves go up here: 0.5, 1.5, 2.5 and 3.5 become 1, 2, 3 and 4.
    ExpectRect(IntRect(1, 3, 5, 7).ScaledWithRounding(0.5), 1, 2, 3, 4);
    ExpectRect(IntRect(1, 3, 5, 7).ScaledWithRounding(2.0, 0.5), 2, 2, 10, 4);
    IntRect d(0, 0, 10, 10);
    d.Divide(0); // outside the contract: left unchanged instead of trapping
    ExpectRect(d, 0, 0, 10, 10);
    d.Divide(0.0);
    ExpectRect(d, 0, 0, 10, 10);
    d.ZoomOut(0);
    ExpectRect(d, 0, 0, 10, 10);
}

TEST(IntRect, Zooming)
{
    IntRect a(-3, 0, 5, 5);
    // The high edges 2.5 round up to 3 so that partly covered pixels are kept; ZoomOutSafe below
    // takes 2 for them.
    a.ZoomOut(2);
    ExpectRect(a, -1, 0, 3, 3);
    IntRect b(-3, 0, 5, 5);
    b.ZoomOutSafe(2);
    ExpectRect(b, -1, 0, 2, 2);
    IntRect c(0, 0, 10, 10);
    c.ZoomIn(2);
    // The last pixel 9 lands on 18, so the exclusive edge is 19 and not 20.
    ExpectRect(c, 0, 0, 19, 19);
    IntRect d(0, 0, 9, 9);
    // The bounds limit the right edge to 7 / 2 = 3, while the bottom is 9 / 2 = 4.
    d.ZoomOutSafe(2, IntRect(0, 0, 7, 9));
    ExpectRect(d, 0, 0, 3, 4);
}

TEST(IntRect, RotateAndBound)
{
    IntRect r(0, 0, 10, 4);
    // The cosine of M_PI / 2 is about 6e-17 in double, not 0. Corner (10, 0) therefore lands a
    // trace right of 0, and rounding outwards gives a right edge of 1.
    r.RotateAndBound(M_PI / 2, Vector2<int>(0, 0));
    // Corners (0,0) (10,0) (0,4) (10,4) turn to (0,0) (0,10) (-4,0) (-4,10), up to rounding noise.
    ExpectRect(r, -4, 0, 1, 10);
    IntRect s(0, 0, 10, 10);
    s.RotateAndBound(0.0, Vector2<int>(5, 5));
    ExpectRect(s, 0, 0, 10, 10);
}
