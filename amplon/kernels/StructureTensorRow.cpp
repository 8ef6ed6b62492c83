/*
 * Computes a corner-like response for each pixel of a row from the gradients in its 3 x 3 window,
 * and carries a running maximum along. Groups of eight pixels go through vectors and the rest
 * through a scalar loop with the same operations. The maximum passed in seeds both parts, so it
 * can be chained from row to row.
 */
#include "StructureTensorRow.h"

#include <algorithm>

#include "RowClones.h"

namespace amplon {

namespace {

typedef float Floats __attribute__((vector_size(32)));
constexpr int kLanes = 8;
constexpr float kNinth = 0.11111111f;

} // namespace

LV_ROW_CLONES float StructureTensorRow::Responses(float const* const gx[3], float const* const gy[3], int count,
                                                         float k, float* out, float largest)
{
    int i = 0;
    Floats most = {largest, largest, largest, largest, largest, largest, largest, largest};
    for (; i + kLanes <= count; i += kLanes)
    {
        Floats sx = {}, sy = {}, sxx = {}, syy = {}, sxy = {};
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 3; ++d)
            {
                Floats a, b;
                // Lane j reads column i + j + d, so each gradient row must hold count + 2 values.
                __builtin_memcpy(&a, gx[r] + i + d, sizeof a);
                __builtin_memcpy(&b, gy[r] + i + d, sizeof b);
                sx += a;
                sy += b;
                sxx += a * a;
                syy += b * b;
                sxy += a * b;
            }
        Floats const mx = sx * kNinth, my = sy * kNinth;
        Floats const a = sxx * kNinth - mx * mx;
        Floats const b = syy * kNinth - my * my;
        Floats const c = sxy * kNinth - mx * my;
        // Equal gradients across the window give 0. A single gx of 9 among zeros gives a mean of
        // 1, a = 9 - 1 = 8 and b = c = 0, hence about -64 k.
        Floats const v = a * b - c * c - k * (a + b) * (a + b);
        __builtin_memcpy(out + i, &v, sizeof v);
        // Same comparison as std::max(most, v): a NaN response fails it and leaves the maximum as
        // it was.
        most = most < v ? v : most;
    }
    // Folds the eight lane maxima into one before the scalar tail continues from it; with count
    // below 8 they all still equal the value passed in.
    for (int lane = 0; lane < kLanes; ++lane)
        largest = std::max(largest, most[lane]);
    for (; i < count; ++i)
    {
        float sx = 0.0f, sy = 0.0f, sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 3; ++d)
            {
                float const a = gx[r][i + d], b = gy[r][i + d];
                sx += a;
                sy += b;
                sxx += a * a;
                syy += b * b;
                sxy += a * b;
            }
        float const mx = sx * kNinth, my = sy * kNinth;
        float const a = sxx * kNinth - mx * mx;
        float const b = syy * kNinth - my * my;
        float const c = sxy * kNinth - mx * my;
        float const v = a * b - c * c - k * (a + b) * (a + b);
        out[i] = v;
        largest = std::max(largest, v);
    }
    return largest;
}

} // namespace amplon
