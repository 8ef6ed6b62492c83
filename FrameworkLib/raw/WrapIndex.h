#pragma once

// v taken into 0 .. n-1 the way a repeating pattern of period n > 0 repeats,
// also for negative v (a pixel left of or above the image).
inline int WrapIndex(int v, int n)
{
    int const r = v % n;
    return r < 0 ? r + n : r;
}
