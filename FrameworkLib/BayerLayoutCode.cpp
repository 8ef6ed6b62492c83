/*
 * Classifies the 2x2 cell at a point of a repeating colour pattern by which diagonal is green and
 * what sits beside it; -1 means no match.
 */
#include "BayerLayoutCode.h"

namespace {

int Wrap(int v, int n)
{
    int const r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

// With rows {0,1} and {1,2}, point (0,0) reads 0,1,1,2 and gives 74; point (1,0) wraps to 1,0,2,1
// and gives 1021.
int bayerLayoutCode(const std::vector<std::vector<int>>& pattern, const Vector2<int>& point)
{
    int const n = int(pattern.size());
    if (n == 0)
        return -1;
    int const y0 = Wrap(point.y, n);
    int const y1 = Wrap(point.y + 1, n);
    int const x0 = Wrap(point.x, n);
    int const x1 = Wrap(point.x + 1, n);
    // The column modulus is the row count too, so short rows cannot be read.
    if (pattern[size_t(y0)].size() < size_t(n) || pattern[size_t(y1)].size() < size_t(n))
        return -1;

    int const c00 = pattern[size_t(y0)][size_t(x0)];
    int const c01 = pattern[size_t(y0)][size_t(x1)];
    int const c10 = pattern[size_t(y1)][size_t(x0)];
    int const c11 = pattern[size_t(y1)][size_t(x1)];
    constexpr int kGreen = 1;

    if (c00 == kGreen && c11 == kGreen)
        return c01 != 0 ? 1201 : 1021;
    if (c01 == kGreen && c10 == kGreen)
        return c00 != 0 ? 2110 : 74;
    return -1;
}
