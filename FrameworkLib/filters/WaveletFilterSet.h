#pragma once

// The filter of the general wavelet step: the orthonormal Daubechies scaling
// filter of 4, 12 or 20 taps, its detail (quadrature mirror) filter and the
// offsets of both. Arrays are one-based: index 0 is unused.
struct WaveletFilterSet
{
    // Any count other than 4, 12 or 20 gives the 12-tap filter.
    explicit WaveletFilterSet(int taps = 4);

    int count = 0;
    float smooth[21] = {};
    float detail[21] = {};
    int smoothOffset = 0;
    int detailOffset = 0;
};
