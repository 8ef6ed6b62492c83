/*
 * Names the 2x2 colour block at a point by where its green diagonal lies and which colour sits
 * beside it, wrapping coordinates into the pattern.
 */
#include "BayerLayoutCode.h"

#include "WrapIndex.h"

int bayerLayoutCode(const std::vector<std::vector<int>>& pattern, const Vector2<int>& point)
{
    int const n = int(pattern.size());
    if (n == 0)
        return -1;
    int const y0 = WrapIndex(point.y, n);
    int const y1 = WrapIndex(point.y + 1, n);
    int const x0 = WrapIndex(point.x, n);
    int const x1 = WrapIndex(point.x + 1, n);
    // The column modulus is the row count too, so short rows cannot be read.
    if (pattern[size_t(y0)].size() < size_t(n) || pattern[size_t(y1)].size() < size_t(n))
        return -1;

    int const c00 = pattern[size_t(y0)][size_t(x0)];
    int const c01 = pattern[size_t(y0)][size_t(x1)];
    int const c10 = pattern[size_t(y1)][size_t(x0)];
    int const c11 = pattern[size_t(y1)][size_t(x1)];
    constexpr int kGreen = 1;

    // With rows {0, 1} and {1, 2}, point (1, 0) gives c00 = 1, c01 = 0, c10 = 2, c11 = 1, hence
    // 1021.
    if (c00 == kGreen && c11 == kGreen)
        return c01 != 0 ? 1201 : 1021;
    if (c01 == kGreen && c10 == kGreen)
        return c00 != 0 ? 2110 : 74;
    return -1;
}
