#pragma once

#include <cstdint>

namespace amplon {

// The grey value of packed RGB rows (three samples a pixel, red first):
// (9798 r + 19234 g + 3736 b + 16384) >> 15, many pixels at a time (with
// AVX2 where the processor has it). Integer arithmetic, so the same values
// whatever the width of the vectors.
class GreyRow
{
public:
    static void FromRgb(unsigned char const* rgb, int count, unsigned char* grey);
    static void FromRgb(unsigned short const* rgb, int count, unsigned short* grey);
};

} // namespace amplon
