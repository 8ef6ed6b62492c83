#pragma once

#include <cmath>
#include <cstdint>

// Sample conversions shared by the raw colour functions. NaN always counts as
// 0, so that it never becomes an index or an out-of-range integer.

// v limited to [0, hi].
inline float ClampToRange(float v, float hi)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v > hi ? hi : v;
}

// v truncated toward zero and limited to 0..65535.
inline uint16_t TruncateToSample(float v)
{
    return uint16_t(ClampToRange(v, 65535.0f));
}

// floor(v) limited to 0..65535 (the same as truncation once v is not negative).
inline uint16_t FloorToSample(float v)
{
    return uint16_t(ClampToRange(v, 65535.0f));
}
