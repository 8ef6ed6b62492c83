#pragma once

#include <cstdint>

// A position relative to a pixel of a row-major plane.
struct SampleOffset
{
    int32_t dx = 0;
    int32_t dy = 0;      // positive downward
    int32_t offset = 0;  // dy x rowStride + dx
};
