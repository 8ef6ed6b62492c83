#pragma once

#include "BFImageBuffer.h"
#include "Computational.h"
#include "PixelRepairSettings.h"

// Repairs of isolated defective samples in a three-channel RLSE image, on the
// processor: samples at or below a threshold become the median of their
// window, and pixels that dip below their neighbours by more than the noise
// explains become the neighbours' mean.
class ZeroBlackPixelRepair : public Computational
{
public:
    // Every sample of channels 0..2 not above zeroPixelThreshold (NaN included)
    // becomes the median of its zeroPixelWindow square, coordinates reflected
    // at the edges; the result is written over the input's area of output and
    // then copied back into input. False, with nothing written, for missing or
    // unsupported images (16-bit or float, interleaved, three channels or
    // more, output of the same type covering the input) or a window other
    // than 3 or 5.
    bool fix_zero_pixels(BFImageBufferPtr input, BFImageBufferPtr output);
    // Copies input into output, then replaces every pixel whose channel is the
    // minimum of its 3x3 window and lies below the neighbours' mean by more
    // than blackPixelThreshold and by more than the noise gate allows, by the
    // neighbours' means. The input is unchanged. Refuses what
    // fix_zero_pixels refuses, and missing or short variance tables.
    bool fix_black_pixels(BFImageBufferPtr input, BFImageBufferPtr output);

    // The squared significance the black-pixel dip must exceed, in variances.
    float blackPixelGamma() const;

    PixelRepairSettings settings;

private:
    template <typename T>
    void zeroPixels(BFImageBuffer const& input, BFImageBuffer const& output, int threads) const;
    template <typename T>
    void blackPixels(BFImageBuffer const& input, BFImageBuffer const& output, int threads) const;
};
