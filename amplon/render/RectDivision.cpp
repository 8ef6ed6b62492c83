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

std::vector<IntRect> HorizontalStrips(IntRect const& area, int n)
{
    n = std::max(n, 1);
    int64_t const H = std::max(area.Height(), 0);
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

IntRect DividedRoundingUp(IntRect const& r, int n)
{
    if (n == 0)
        return r;
    auto up = [n](int e) { return int((int64_t(e) + n - 1) / n); };
    return IntRect(up(r.left), up(r.top), up(r.right), up(r.bottom));
}

} // namespace amplon
