/*
 * Copies RGB pixels by walking the destination and working out which source pixel lands on each
 * one. The unturned case counts from the source area's top left corner and can stop early, while
 * the turned cases compute source coordinates from the frame's size and test every pixel against
 * the source area.
 */
#include "OrientedRegionCopy.h"

#include <algorithm>
#include <cstring>

#include "BFImageBuffer.h"

namespace {

bool IsInterleavedRgb(BFImageBuffer const& b)
{
    return !b.IsPlanar() && b.pixelStep >= 3;
}

}  // namespace

void CopyOrientedRegion(DemosaicOptions const&,
                        BFImageBuffer const& source,
                        BFImageBuffer& destination,
                        IntRect const& frame,
                        int32_t a,
                        int32_t b,
                        int32_t orientation)
{
    a = std::max(a, 0);
    b = std::max(b, 0);
    IntRect const& s = source.area;
    IntRect const& d = destination.area;
    if (source.bytesPerSample != destination.bytesPerSample || s.IsEmpty() || d.IsEmpty())
        return;
    if (!IsInterleavedRgb(source) || !IsInterleavedRgb(destination))
        return;
    // An offset that skips all rows or columns leaves nothing to copy; 64 bits keep the arithmetic
    // from overflowing.
    if (int64_t(s.Height()) <= b || int64_t(s.Width()) - a <= 0)
        return;
    // Whole samples are copied, whatever their size.
    size_t const pixelBytes = size_t(3 * source.bytesPerSample);
    // Copies three samples only, 6 bytes at 16 bits, so a fourth sample in the destination pixel
    // keeps its value.
    auto copyPixel = [&](int dx, int dy, int64_t sx, int64_t sy) {
        std::memcpy(destination(Vector2<int>(dx, dy), 0), source(Vector2<int>(int(sx), int(sy)), 0), pixelBytes);
    };

    if (orientation == 0 || orientation == 1)
    {
        // Source rows count from the source's top, as the columns count from its left.
        int64_t const n = std::min<int64_t>(int64_t(s.Width()) - a, d.Width());
        for (int y = d.top; y < d.bottom; ++y)
        {
            // sy only grows with y, so the first row past the bottom ends the copy.
            int64_t const sy = int64_t(s.top) + b + (int64_t(y) - d.top);
            if (sy >= s.bottom)
                break;
            for (int64_t j = 0; j < n; ++j)
                copyPixel(int(d.left + j), y, int64_t(s.left) + a + j, sy);
        }
        return;
    }
    if (orientation != 3 && orientation != 6 && orientation != 8)
        return;
    // These are the extents after turning, so for 6 and 8 w spans source rows and h spans source
    // columns. With w = 100 and zero offsets, orientation 6 fills the first destination pixel of
    // row 0 from source column 0, row 99, and moves up that column as j grows: a clockwise turn.
    // Orientation 8 turns the other way.
    int64_t const w = frame.Width();
    int64_t const h = frame.Height();
    for (int y = d.top; y < d.bottom; ++y)
        for (int64_t j = 0; j < d.Width(); ++j)
        {
            int64_t sx, sy;
            if (orientation == 3)
            {
                sx = w + a - 1 - j;
                sy = h + b - 1 - y;
            }
            else if (orientation == 6)
            {
                sx = a + y;
                sy = w + b - 1 - j;
            }
            else
            {
                sx = h + a - 1 - y;
                sy = b + j;
            }
            // The test is made in 64 bits, before copyPixel narrows the coordinates to int.
            if (sx >= s.left && sx < s.right && sy >= s.top && sy < s.bottom)
                copyPixel(int(d.left + j), y, sx, sy);
        }
}
