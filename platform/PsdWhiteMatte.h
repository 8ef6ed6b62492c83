#pragma once

#include <cstdint>
#include <vector>

// The format keeps the composite of a document with transparency matted with
// white: each stored colour sample is alpha × colour + (1 − alpha) × white.
// Planes are composite channels as PsdDocument holds them (colour planes,
// then alpha; native-order samples of one or two bytes).
class PsdWhiteMatte
{
public:
    // Matted planes back to straight colour, in place. Colours of pixels with
    // alpha 0 stay as stored. Nothing changes without an alpha plane.
    static void remove(std::vector<std::vector<uint8_t>>& planes, int colorChannels, int bytesPerSample);

    // Copies of the planes with the colour planes matted with white; alpha is
    // copied as it is.
    static std::vector<std::vector<uint8_t>> applied(const std::vector<std::vector<uint8_t>>& planes,
                                                      int colorChannels, int bytesPerSample);
};
