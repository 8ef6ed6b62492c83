#pragma once

#include "BFMath.h"

namespace amplon {

// The kernels' mirror rule for positions outside [start, end): a period of
// 2n - 1, so that leftwards the edge sample repeats (start - 1 reads start,
// start - 2 reads start + 1) and rightwards it does not (end reads end - 2).
inline int MirrorIndex(int i, int start, int end)
{
    int const n = end - start;
    int const m = Positive_iMod(i - start, 2 * n - 1);
    return start + m < end ? start + m : 2 * end - (start + m) - 2;
}

} // namespace amplon
