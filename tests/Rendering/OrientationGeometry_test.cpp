/*
 * Checks the functions that carry rectangles and sizes between stored and oriented coordinates,
 * and the storage of the orientation code in a pixel organization. Two local helpers work out the
 * expected rectangles separately: one maps corner points forward, the other applies a written-out
 * inverse table. The tests compare the real functions with these helpers over codes 0 to 8 and
 * with fixed numbers, and also check that going there and back returns the same rectangle.
 */
#include "OrientationGeometry.h"

#include "PixelOrganization.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The oriented position of a stored point (relative to the frame's corner),
// straight from the definition of the codes.
void OrientPoint(int code, double W, double H, double x, double y, double& ox, double& oy)
{
    switch (code)
    {
    case 0:
    case 1:
        ox = x, oy = y;
        break;
    case 2:
        ox = W - x, oy = y;
        break;
    case 3:
        ox = W - x, oy = H - y;
        break;
    case 4:
        ox = x, oy = H - y;
        break;
    case 5:
        ox = y, oy = x;
        break;
    case 6:
        ox = H - y, oy = x;
        break;
    case 7:
        ox = H - y, oy = W - x;
        break;
    // Stands for code 8. The tests pass only 0 to 8 here; the functions under test treat other
    // codes like 2, which this helper does not do.
    default:
        ox = y, oy = W - x;
        break;
    }
}

IntRect Oriented(int code, IntRect const& frame, IntRect const& r)
{
    double x0, y0, x1, y1;
    // Two opposite corners are enough. With code 6 and a 400 by 300 frame at the origin, (10, 20)
    // goes to (280, 10) and (110, 70) to (230, 110).
    OrientPoint(code, frame.Width(), frame.Height(), r.left - frame.left, r.top - frame.top, x0, y0);
    OrientPoint(code, frame.Width(), frame.Height(), r.right - frame.left, r.bottom - frame.top, x1, y1);
    // A mirror can exchange the corners, so the smaller and larger values are sorted out again:
    // the example gives (230, 10, 280, 110). The oriented frame keeps the stored frame's top left
    // corner.
    return IntRect(frame.left + int(std::min(x0, x1)), frame.top + int(std::min(y0, y1)),
                   frame.left + int(std::max(x0, x1)), frame.top + int(std::max(y0, y1)));
}

// The stored rectangle of an oriented one, as the inverse table gives it.
IntRect Stored(int code, IntRect const& frame, IntRect const& rect)
{
    int const W = frame.Width(), H = frame.Height();
    int const l = rect.left - frame.left, t = rect.top - frame.top;
    int const r = rect.right - frame.left, b = rect.bottom - frame.top;
    IntRect s;
    switch (code)
    {
    case 0:
    case 1:
        s = IntRect(l, t, r, b);
        break;
    case 2:
        s = IntRect(W - r, t, W - l, b);
        break;
    case 3:
        s = IntRect(W - r, H - b, W - l, H - t);
        break;
    case 4:
        s = IntRect(l, H - b, r, H - t);
        break;
    case 5:
        s = IntRect(t, l, b, r);
        break;
    case 6:
        s = IntRect(t, H - r, b, H - l);
        break;
    case 7:
        s = IntRect(W - b, H - r, W - t, H - l);
        break;
    default:
        s = IntRect(W - b, l, W - t, r);
        break;
    }
    return IntRect(s.left + frame.left, s.top + frame.top, s.right + frame.left, s.bottom + frame.top);
}

}  // namespace

TEST(OrientationGeometry, GivenVectors)
{
    IntRect r;
    StoredToOrientedRect(6, IntRect(0, 0, 400, 300), IntRect(10, 20, 110, 70), r);
    EXPECT_EQ(r, IntRect(230, 10, 280, 110));
    OrientedToStoredRect(6, IntRect(0, 0, 400, 300), IntRect(230, 10, 280, 110), r);
    EXPECT_EQ(r, IntRect(10, 20, 110, 70));

    // The frame's corner is not at the origin: the left 100 columns become the right 100, 400 to
    // 500, with the corner added back.
    StoredToOrientedRect(2, IntRect(100, 50, 500, 350), IntRect(100, 50, 200, 150), r);
    EXPECT_EQ(r, IntRect(400, 50, 500, 150));

    for (int code : {6, 8})
    {
        StoredToOrientedRect(code, IntRect(0, 0, 400, 300), IntRect(0, 0, 400, 300), r);
        EXPECT_EQ(r, IntRect(0, 0, 300, 400)) << code;
    }
    StoredToOrientedRect(3, IntRect(0, 0, 400, 300), IntRect(0, 0, 400, 300), r);
    EXPECT_EQ(r, IntRect(0, 0, 400, 300));
}

TEST(OrientationGeometry, AllCodesFollowThePointRuleAndRoundTrip)
{
    // An offset frame catches code that forgets to subtract or add its corner. The rectangles
    // include the whole frame, its last single pixel and a strip one pixel high, where a mistake
    // of one would show.
    IntRect const frame(100, 50, 500, 350);
    IntRect const rects[] = {IntRect(110, 70, 210, 120), IntRect(100, 50, 500, 350), IntRect(499, 349, 500, 350),
                             IntRect(100, 200, 300, 201)};
    for (int code = 0; code <= 8; ++code)
    {
        for (IntRect const& rect : rects)
        {
            IntRect oriented, back;
            StoredToOrientedRect(code, frame, rect, oriented);
            EXPECT_EQ(oriented, Oriented(code, frame, rect)) << "code " << code << " " << rect;
            // Starts from the function's own forward result, so both directions have to agree with
            // each other as well as with the point rule.
            OrientedToStoredRect(code, frame, oriented, back);
            EXPECT_EQ(back, rect) << "code " << code << " " << rect;
        }
    }
}

TEST(OrientationGeometry, OtherCodesMirrorLikeTwo)
{
    IntRect const frame(0, 0, 400, 300);
    IntRect const rect(10, 20, 110, 70);
    IntRect two, r;
    StoredToOrientedRect(2, frame, rect, two);
    // Codes outside 0 to 8 mirror left to right in both directions: (10, 20, 110, 70) becomes
    // (290, 20, 390, 70).
    for (int code : {9, -1, 100})
    {
        StoredToOrientedRect(code, frame, rect, r);
        EXPECT_EQ(r, two) << code;
        OrientedToStoredRect(code, frame, two, r);
        EXPECT_EQ(r, rect) << code;
    }
}

TEST(OrientationGeometry, OrientedSizeExchangesForQuarterTurns)
{
    for (int code = -1; code <= 9; ++code)
    {
        Vector2<int> size;
        OrientedSize(code, Vector2<int>(400, 300), size);
        // Only codes 5 to 8 exchange the sides; the loop runs one step past each end to cover
        // invalid codes too.
        bool const turned = code >= 5 && code <= 8;
        EXPECT_EQ(size.x, turned ? 300 : 400) << code;
        EXPECT_EQ(size.y, turned ? 400 : 300) << code;
    }
}

TEST(OrientationGeometry, OrientedToStoredFollowsTheInverseTable)
{
    IntRect const frame(100, 50, 500, 350);
    // Rectangles inside the oriented frame of the quarter turns and of the others.
    IntRect const rects[] = {IntRect(110, 70, 210, 120), IntRect(100, 50, 400, 350), IntRect(399, 349, 400, 350),
                             IntRect(150, 60, 151, 300)};
    for (int code = 0; code <= 8; ++code)
        for (IntRect const& rect : rects)
        {
            IntRect stored;
            OrientedToStoredRect(code, frame, rect, stored);
            EXPECT_EQ(stored, Stored(code, frame, rect)) << "code " << code << " " << rect;
        }
}

TEST(OrientationGeometry, TheCodeTravelsInTheReservedValue)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    // An organization without a code reads as 0, which the rectangle functions handle like 1.
    EXPECT_EQ(OrientationOf(organization), 0);
    for (int code : {1, 6, 8})
    {
        SetOrientation(organization, code);
        EXPECT_EQ(OrientationOf(organization), code);
        EXPECT_EQ(organization.reservedValue, code);
        // Both ways of copying an organization have to keep the code, or the orientation would be
        // lost when a new one is built from an old one.
        EXPECT_EQ(OrientationOf(PixelOrganization(organization)), code);
        EXPECT_EQ(OrientationOf(PixelOrganization(organization, true)), code);
    }
}
