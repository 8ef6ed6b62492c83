#pragma once

#include <cstdint>

// A rectangle in the DNG layer's order: top, left, bottom, right (half
// open). Width and height are checked: rectangles come from file data.
struct DngRect
{
    int32_t t = 0;
    int32_t l = 0;
    int32_t b = 0;
    int32_t r = 0;

    DngRect() = default;
    // Throws DngException "Overflow in dng_rect constructor" when the width or
    // height does not fit a 32-bit signed integer.
    DngRect(int32_t top, int32_t left, int32_t bottom, int32_t right);

    bool IsEmpty() const { return t >= b || l >= r; }
    bool operator==(const DngRect& o) const { return t == o.t && l == o.l && b == o.b && r == o.r; }
    bool operator!=(const DngRect& o) const { return !(*this == o); }

    // 0 for an empty rectangle; throws DngException "Overflow computing
    // rectangle width" / "... height" when the extent does not fit 32 bits.
    uint32_t W() const;
    uint32_t H() const;
};
