#pragma once

#include <cstdint>
#include <vector>

#include "CfaPattern.h"

class BFImageBuffer;

// Bayer methods that interpolate each colour plane with a symmetric
// one-dimensional kernel along the rows and then the columns: a colour's own
// samples are filtered with the kernel's even-offset taps, its missing
// samples with the odd-offset taps (each phase renormalised), so raw samples
// keep their value for an interpolating kernel; a colour-difference pass then
// evens out red and blue against green. The buffer holds three interleaved
// 16-bit samples a pixel, each pixel's raw value in the sample of its colour.
// Written samples are the floor of the filtered value, limited to 0..65535.

// Method 4: a windowed-sinc low-pass kernel of half-width halfWidth (3..10)
// and the given bandwidth (0.1..1).
bool DemosaicBayerWindowedSinc(BFImageBuffer& buffer, CfaPattern pattern, int32_t halfWidth, float bandwidth);
// Method 5: the 7-tap kernel h, g, f, e, f, g, h with e = 1 + a, f = (b + 1) / 2,
// g = -a / 2, h = -b / 2, normalised.
bool DemosaicBayerKernel7(BFImageBuffer& buffer, CfaPattern pattern, float centreBoost, float sideLift);
// Method 6: linear interpolation in 512-pixel blocks grown by 6.
bool DemosaicBayerBlockLinear(BFImageBuffer& buffer, CfaPattern pattern);
// Method 7: the 7-tap kernel of method 5 with both parameters v.
bool DemosaicBayerMethod7(BFImageBuffer& buffer, CfaPattern pattern, float v);

// The kernel of DemosaicBayerWindowedSinc and of DemosaicBayerKernel7.
std::vector<float> WindowedSincKernel(int32_t halfWidth, float bandwidth, int32_t& d);
std::vector<float> Kernel7(float centreBoost, float sideLift);

// The interpolation itself: false, buffer untouched, for samples other than
// 16 bits, a pattern NormaliseBayerPattern refuses, d < 3 or a kernel of
// fewer than 2d + 1 taps.
bool BayerKernelInterpolate(BFImageBuffer& buffer, CfaPattern pattern, int32_t d, std::vector<float> const& horizontal,
                            std::vector<float> const& vertical);
bool BayerKernelInterpolateOne(BFImageBuffer& buffer, CfaPattern pattern, int32_t d, std::vector<float> const& kernel);

// The even-offset and odd-offset taps of a kernel of half-width d, each as a
// 2d + 1 vector with zeros at the other offsets, normalised to sum 1 (to the
// sum of magnitudes when the sum is 0; equal taps when that is 0 too).
// Nothing when d < 3 or the kernel is shorter than 2d + 1.
void SplitKernelPhases(std::vector<float> const& kernel, int32_t d, std::vector<float>& evenOut,
                       std::vector<float>& oddOut);
