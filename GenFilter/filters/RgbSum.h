#pragma once

#include <cstdint>

// Per-channel sums of red, green and blue samples: one element of a summed-area
// table. Kept in 64-bit integers so that box sums stay exact on any image size.
struct RgbSum
{
    int64_t r = 0;
    int64_t g = 0;
    int64_t b = 0;
};
