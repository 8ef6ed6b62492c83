#pragma once

#include <cstdint>

// Bilinear samples of one channel (or of three together) of an interleaved
// 16-bit image along a row of source positions, as the lens correction reads
// them: a position outside
// the source (or NaN) gives the maximum; inside, the four neighbours are
// blended across, then down, and a gain, when given, is applied and held at
// the maximum. The wide form (AVX2, chosen at run time) gives the same floats
// as the plain one, operation for operation.
class LensRowSampler
{
public:
    struct Source {
        const uint16_t* base = nullptr;
        int64_t pixelStep = 0;  // in samples
        int64_t rowStep = 0;    // in samples
        int64_t samples = 0;    // how many the buffer holds from base
        float left = 0, top = 0;
        float spanX = 0, spanY = 0;  // width - 1, height - 1
    };

    // xs, ys: the source position of each pixel; gains: per pixel, or null;
    // values: count floats out.
    static void sample(const Source& source, int channel, const float* xs, const float* ys, int count,
                       const float* gains, float maximum, float* values);
    // Whether the wide form can take this source (it reads 32 bits around a
    // sample, so it needs at least two channels a pixel and offsets in 31 bits).
    static bool wideFormFits(const Source& source);

    static void samplePlain(const Source& source, int channel, const float* xs, const float* ys, int begin,
                            int count, const float* gains, float maximum, float* values);
    static void sampleWide(const Source& source, int channel, const float* xs, const float* ys, int count,
                           const float* gains, float maximum, float* values);

    // The three channels of a three-sample source at once, channel c at
    // xs[c], ys[c] (one pair of arrays may serve all three), each value as
    // sample() gives it, rounded and stored to out[3 * i + c]. The wide form
    // reads with plain loads: each neighbouring pixel whole, once for all
    // channels, where red or blue falls in green's cells; a channel's own
    // samples alone where it does not.
    static void sampleThree(const Source& source, const float* const xs[3], const float* const ys[3], int count,
                            const float* gains, float maximum, uint16_t* out);
    static void sampleThreePlain(const Source& source, const float* const xs[3], const float* const ys[3],
                                 int begin, int count, const float* gains, float maximum, uint16_t* out);
    // Needs AVX2, three samples a pixel, and source.samples >= rowStep + 8:
    // its loads run up to eight samples past a cell's lower row.
    static void sampleThreeWide(const Source& source, const float* const xs[3], const float* const ys[3],
                                int count, const float* gains, float maximum, uint16_t* out);
};
