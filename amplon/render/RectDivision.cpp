/*
 * Cuts a rectangle into blocks, bands or strips that cover it without overlap, and scales a
 * rectangle's edges down. The functions share no state and differ in where the remainder goes when
 * a side does not divide evenly. Sums are made in 64 bits and narrowed once an edge is final, so
 * steps past the area's end do not overflow.
 */
#include "RectDivision.h"

#include <algorithm>
#include <cstdint>

namespace amplon {

std::vector<IntRect> BlocksFromBottom(IntRect const& area, int side)
{
    std::vector<IntRect> blocks;
    if (area.IsEmpty() || side < 1)
        return blocks;
    int64_t const W = area.Width(), H = area.Height();
    int64_t const columns = (W + side - 1) / side, rows = (H + side - 1) / side;
    blocks.reserve(size_t(columns * rows));
    for (int64_t r = 0; r < rows; ++r)
    {
        // Rows are counted up from the bottom, so the short row is the top one: a height of 250
        // with side 100 gives rows 150-250, 50-150 and 0-50. The short column is at the right.
        int64_t const bottom = area.bottom - r * side;
        int64_t const top = std::max<int64_t>(area.top, bottom - side);
        for (int64_t c = 0; c < columns; ++c)
        {
            int64_t const left = area.left + c * side;
            int64_t const right = std::min<int64_t>(area.right, left + side);
            blocks.emplace_back(int(left), int(top), int(right), int(bottom));
        }
    }
    return blocks;
}

std::vector<IntRect> BandsFromTop(IntRect const& area, int rows)
{
    std::vector<IntRect> bands;
    if (area.IsEmpty() || rows < 1)
        return bands;
    for (int64_t top = area.top; top < area.bottom; top += rows)
        bands.emplace_back(area.left, int(top), area.right, int(std::min<int64_t>(area.bottom, top + rows)));
    return bands;
}

std::vector<IntRect> HorizontalStrips(IntRect const& area, int n)
{
    n = std::max(n, 1);
    int64_t const H = std::max(area.Height(), 0);
    // The last strip takes the remainder: 10 rows in 4 strips give 2, 2, 2 and 4. With fewer rows
    // than strips h is 0, and all but the last are empty; callers still get n entries.
    int64_t const h = H / n;
    std::vector<IntRect> strips;
    strips.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        int64_t const top = area.top + i * h;
        int64_t const bottom = i == n - 1 ? area.top + H : top + h;
        strips.emplace_back(area.left, int(top), area.right, int(bottom));
    }
    return strips;
}

std::vector<IntRect> SquareBlocks(IntRect const& area, unsigned n)
{
    std::vector<IntRect> blocks;
    if (n == 0 || area.IsEmpty())
        return blocks;
    int64_t const W = area.Width(), H = area.Height();
    int64_t columns = 1, rows = 1;
    // How far from square a block of the grid is: the larger side over the smaller.
    auto skew = [W, H](int64_t c, int64_t r) {
        double const w = double(W) / double(c), h = double(H) / double(r);
        return std::max(w, h) / std::max(std::min(w, h), 1e-9);
    };
    for (;;)
    {
        // The grid grows by one column or row at a time while it stays within n blocks and no
        // block gets thinner than a pixel. It may stop short of n: a 100 x 100 area with n = 5
        // goes 2 x 1, then 2 x 2, and ends with 4 blocks, as 3 x 2 would be 6.
        bool const canWiden = (columns + 1) * rows <= int64_t(n) && columns < W;
        bool const canDeepen = columns * (rows + 1) <= int64_t(n) && rows < H;
        if (!canWiden && !canDeepen)
            break;
        if (canWiden && (!canDeepen || skew(columns + 1, rows) <= skew(columns, rows + 1)))
            ++columns;
        else
            ++rows;
    }
    blocks.reserve(size_t(columns * rows));
    // Each edge is computed from the whole width or height, so neighbours meet exactly and the
    // remainder is spread: a width of 10 in 3 columns has edges 0, 3, 6 and 10.
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c)
            blocks.emplace_back(int(area.left + c * W / columns), int(area.top + r * H / rows),
                                int(area.left + (c + 1) * W / columns), int(area.top + (r + 1) * H / rows));
    return blocks;
}

IntRect DividedRoundingUp(IntRect const& r, int n)
{
    if (n == 0)
        return r;
    // With n = 4, 8 becomes 2 and 9 becomes 3. Left and top round up as well, so a narrow
    // rectangle can become empty: edges 1 and 3 both become 1.
    auto up = [n](int e) { return int((int64_t(e) + n - 1) / n); };
    return IntRect(up(r.left), up(r.top), up(r.right), up(r.bottom));
}

} // namespace amplon
