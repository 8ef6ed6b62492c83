#pragma once

#include "ShadowHighlightDispatcher.h"

// Splits a large call into row bands of the output, each computed by its own
// pipeline call over the whole input. Every stage is defined in the output's
// global coordinates, so bands give the same values as one call while the
// intermediates stay bounded by the band size.
class ShadowHighlightBands {
public:
    // Outputs up to this many pixels are computed in one call.
    static constexpr int64_t defaultMaxBandPixels = int64_t(1) << 23;

    static int run(ShadowHighlightFunction fn, int64_t maxBandPixels, halide_buffer_t *inputImage, int32_t p0,
                   int32_t p1, float p2, float p3, float p5, float p9, float p6, float p7, float p8, float p10,
                   float p11, float p12, bool p13, halide_buffer_t *output);

    // Rows per band for an output of the given size: a multiple of 32 and at
    // least 32, or the whole height when that is less. Bands start on multiples of 32 rows (the first at the
    // output's first row) and hold at least 32 rows; the last takes the rest.
    static int bandRows(int64_t maxBandPixels, int width, int height);
};
