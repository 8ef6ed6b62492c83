#pragma once

#include <cstdint>

// A rectangle as the channel carries it: left, right, top, bottom (an
// IntRect's left, top, right, bottom with the middle two exchanged).
struct WireRect
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static WireRect fromLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return WireRect{l, r, t, b}; }

    // Width and height in 64 bits (no overflow for hostile values); negative
    // when the peer sent an inverted rectangle.
    int64_t width() const { return int64_t(right) - left; }
    int64_t height() const { return int64_t(bottom) - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};
static_assert(sizeof(WireRect) == 16, "wire rectangle is four int32");
