#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The built-in lens warp's reads of one row of an interleaved 16-bit image:
// each position is held inside the source, its four neighbours (the floor and
// ceiling of each coordinate) are weighted and the sum rounded to a sample.
// The wide form (AVX2, chosen at run time) gives the plain form's samples.
class LensWarpSampler
{
public:
    struct Source {
        const uint16_t* base = nullptr;  // the sample at (left, top), channel 0
        int64_t pixelStep = 0;           // in samples
        int64_t rowStep = 0;             // in samples
        int64_t samples = 0;             // how many the buffer holds from base
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    // Writes channels samples of each of count pixels to out, pixel i at
    // out + i * outPixelStep (channel c at + c).
    static void sampleRow(const Source& source, int channels, const std::pair<float, float>* positions, int count,
                          uint16_t* out, int64_t outPixelStep);
    // The wide form needs channels of one pixel side by side, at least two
    // of them, and offsets in 31 bits.
    static bool wideFormFits(const Source& source, int channels);

    static void samplePlain(const Source& source, int channels, const std::pair<float, float>* positions,
                            int begin, int count, uint16_t* out, int64_t outPixelStep);
    static void sampleWide(const Source& source, int channels, const std::pair<float, float>* positions, int count,
                           uint16_t* out, int64_t outPixelStep);
};
