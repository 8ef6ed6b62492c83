/*
 * Maps rectangles and sizes between stored and upright images and keeps the orientation code in
 * the pixel organization. The case table exists only for the forward direction; the way back runs
 * the same table with the inverse code inside the oriented frame.
 */
#include "OrientationGeometry.h"

#include "PixelOrganization.h"

namespace {

int Normalized(int code)
{
    return code >= 0 && code <= 8 ? code : 2;
}

// The code that undoes another inside the oriented frame: the two quarter
// turns undo each other, every other code undoes itself.
int InverseCode(int code)
{
    if (code == 6)
        return 8;
    if (code == 8)
        return 6;
    return code;
}

}  // namespace

// Example: frame (10, 20, 110, 70), rect (20, 25, 50, 40), code 6. Relative edges are 10, 5, 40,
// 20 with H = 50, giving (30, 10, 45, 40) and, with the corner added back, (40, 30, 55, 60).
void StoredToOrientedRect(int code, IntRect const& frame, IntRect const& rect, IntRect& result)
{
    int const W = frame.Width();
    int const H = frame.Height();
    int const l = rect.left - frame.left;
    int const t = rect.top - frame.top;
    int const r = rect.right - frame.left;
    int const b = rect.bottom - frame.top;
    IntRect o;
    switch (Normalized(code))
    {
    case 0:
    case 1:
        o = IntRect(l, t, r, b);
        break;
    // A mirrored axis swaps its two edges, which keeps left below right.
    case 2:
        o = IntRect(W - r, t, W - l, b);
        break;
    case 3:
        o = IntRect(W - r, H - b, W - l, H - t);
        break;
    case 4:
        o = IntRect(l, H - b, r, H - t);
        break;
    case 5:
        o = IntRect(t, l, b, r);
        break;
    case 6:
        o = IntRect(H - b, l, H - t, r);
        break;
    case 7:
        o = IntRect(H - b, W - r, H - t, W - l);
        break;
    default:  // 8
        o = IntRect(t, W - r, b, W - l);
        break;
    }
    result = IntRect(o.left + frame.left, o.top + frame.top, o.right + frame.left, o.bottom + frame.top);
}

void OrientedToStoredRect(int code, IntRect const& frame, IntRect const& rect, IntRect& result)
{
    int const c = Normalized(code);
    IntRect orientedFrame;
    // Codes 5 to 8 exchange the frame's sides, so the inverse must measure from the turned frame:
    // (10, 20, 60, 120) in the example above.
    StoredToOrientedRect(c, frame, frame, orientedFrame);
    StoredToOrientedRect(InverseCode(c), orientedFrame, rect, result);
}

void OrientedSize(int code, Vector2<int> const& size, Vector2<int>& result)
{
    // Codes outside 0..8 keep the size, in line with code 2, which does not turn.
    bool const turned = code >= 5 && code <= 8;
    result = turned ? Vector2<int>(size.y, size.x) : size;
}

int OrientationOf(PixelOrganization const& organization)
{
    return organization.reservedValue;
}

void SetOrientation(PixelOrganization& organization, int code)
{
    organization.reservedValue = code;
}
